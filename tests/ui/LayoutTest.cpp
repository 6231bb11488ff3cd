#include "UIFixture.h"

#include <gtest/gtest.h>

namespace duskrun {
namespace {

using testing::Placement;
using testing::UIFixture;

void expectRect(const UIRect& r, Vec2 min, Vec2 size, const std::string& what) {
  EXPECT_NEAR(r.min.x, min.x, 0.01f) << what;
  EXPECT_NEAR(r.min.y, min.y, 0.01f) << what;
  EXPECT_NEAR(r.size.x, size.x, 0.01f) << what;
  EXPECT_NEAR(r.size.y, size.y, 0.01f) << what;
}

struct WindowCase {
  const char* name;
  Vec2 view;
  // The canvas follows the height: its width is what the aspect leaves.
  float canvasWidth;
  float scale;
};
// A failing case names itself.
void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

class AnchoredLayout : public ::testing::TestWithParam<WindowCase> {};

TEST_P(AnchoredLayout, ElementsKeepTheirCornersAndStretch) {
  const WindowCase& c = GetParam();
  UIFixture f;
  f.canvas->setView({0, 0}, c.view);
  SceneObject* corner = f.element(nullptr, "Corner", {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50}});
  SceneObject* bar = f.element(nullptr, "Bar", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 30}});
  SceneObject* middle = f.element(nullptr, "Middle", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}});
  // Children lay out inside their parent's rectangle.
  SceneObject* inside = f.element(middle, "Inside", {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {20, 20}});
  f.canvas->layout();

  EXPECT_NEAR(f.canvas->scaleFactor(), c.scale, 1e-4f);
  expectRect(f.canvas->rect(), {0, 0}, {c.canvasWidth, 720}, "canvas");
  expectRect(UIFixture::rectOf(corner), {c.canvasWidth - 120, 650}, {100, 50}, "corner");
  expectRect(UIFixture::rectOf(bar), {20, 10}, {c.canvasWidth - 40, 30}, "bar");
  expectRect(UIFixture::rectOf(middle), {c.canvasWidth / 2 - 100, 310}, {200, 100}, "middle");
  expectRect(UIFixture::rectOf(inside), {c.canvasWidth / 2 - 90, 320}, {20, 20}, "inside");

  // The corner's window pixels map back into it.
  const Vec2 windowPoint = c.view - Vec2{25, 25} * c.scale;
  EXPECT_TRUE(UIFixture::rectOf(corner).contains(f.canvas->fromWindow(windowPoint)));
}

INSTANTIATE_TEST_SUITE_P(UI, AnchoredLayout,
                         ::testing::Values(WindowCase{"Reference", {1280, 720}, 1280, 1.0f},
                                           WindowCase{"WideAndLarge", {2560, 1080}, 2560.0f / 1.5f, 1.5f},
                                           WindowCase{"SmallPhone", {960, 540}, 1280, 0.75f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasScale, MatchBlendsWidthAndHeightInLogSpace) {
  UIFixture f;
  // Twice as wide, same height: following the width doubles, the height keeps, halfway
  // is the geometric mean.
  f.canvas->setView({0, 0}, {2560, 720});
  for (auto [match, scale] : {std::pair{0.0f, 2.0f}, std::pair{1.0f, 1.0f}, std::pair{0.5f, 1.41421f}}) {
    f.canvas->matchWidthOrHeight = match;
    EXPECT_NEAR(f.canvas->scaleFactor(), scale, 1e-4f) << match;
  }
}

TEST(CanvasScale, LetterboxedViewFollowsTheWindow) {
  UIFixture f;
  f.canvas->clearView();
  // A window wider than 16:9 gets bars at the sides; the view is the picture between them.
  f.input.setScreenSize({1600, 720});
  EXPECT_EQ(f.canvas->viewSize(), (Vec2{1280, 720}));
  EXPECT_EQ(f.canvas->viewOffset(), (Vec2{160, 0}));
  EXPECT_EQ(f.canvas->fromWindow({160, 0}), (Vec2{0, 0}));
  // Canvas units to the draw list's reference pixels, y down.
  EXPECT_EQ(f.canvas->toReference({0, 720}), (Vec2{0, 0}));
  EXPECT_EQ(f.canvas->toReference({1280, 0}), (Vec2{1280, 720}));
}

TEST(RectTransformSize, SetSizeWithCurrentAnchors) {
  RectTransform rt;
  rt.anchorMin = {0, 0};
  rt.anchorMax = {0.5f, 1};
  const UIRect parent{{0, 0}, {400, 200}};
  rt.setSizeWithCurrentAnchors({150, 80}, parent);
  EXPECT_EQ(rt.computeRect(parent).size, (Vec2{150, 80}));
}

} // namespace
} // namespace duskrun
