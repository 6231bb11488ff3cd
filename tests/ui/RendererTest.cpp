// What canvases become in the draw list; only when drawing is part of the build.
#ifdef DUSKRUN_UI_DRAWS

#include "UIFixture.h"

#include "engine/render/DrawList.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFonts.h"
#include "engine/ui/UIRenderer.h"
#include "engine/ui/UIText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace duskrun {
namespace {

using testing::UIFixture;

TEST(UIDrawing, FillBarTextAndGroupAlphaInReferencePixels) {
  UIFixture f;
  // Half-size window: canvas units are still the reference view's pixels.
  f.canvas->setView({0, 0}, {640, 360});
  // Anchored and pivoted at the top left, 20 in and 20 down. Canvas y points up, hence the -20,
  // while the draw list has y down, so the corner is expected at (20, 20).
  SceneObject* bar = f.element(nullptr, "Bar", {{0, 1}, {0, 1}, {0, 1}, {20, -20}, {200, 20}});
  auto* fill = bar->addComponent<UIImage>();
  fill->type = ImageType::Filled;
  fill->setFillAmount(0.5f);
  fill->color = {1, 0, 0, 1};
  SceneObject* label = f.element(nullptr, "Label", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 40}});
  auto* text = label->addComponent<UIText>();
  text->text = "Hello";
  text->alignment = UITextAlign::Center;
  label->addComponent<CanvasGroup>()->alpha = 0.5f;
  SceneObject* hidden = f.element(nullptr, "Hidden", {});
  hidden->addComponent<UIImage>();
  // An inactive element must add nothing to the list, which the exact counts below would show.
  hidden->setActive(false);
  SceneObject* wedge = f.element(nullptr, "Wedge", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {64, 64}});
  auto* cooldown = wedge->addComponent<UIImage>();
  cooldown->type = ImageType::Filled;
  cooldown->fillMethod = FillMethod::Radial360;
  cooldown->setFillAmount(0.25f);
  // No frame runs in this test, so the rectangles have to be computed here before drawCanvas uses
  // them.
  f.canvas->layout();

  DrawList list;
  UIRenderer::drawCanvas(*f.canvas, list);
  // Only the bar counts as a rectangle, since the partly filled radial image is drawn as
  // triangles.
  ASSERT_EQ(list.rects().size(), 1u);
  const RectItem& r = list.rects()[0];
  EXPECT_EQ(r.key.space, DrawSpace::Screen);
  EXPECT_EQ(r.corner, (Vec2{20, 20}));
  // Half of the bar's 200 width is drawn, with the left edge kept in place.
  EXPECT_EQ(r.size, (Vec2{100, 20}));
  EXPECT_EQ(r.color, (Color{1, 0, 0, 1}));
  ASSERT_EQ(list.texts().size(), 1u);
  const TextItem& t = list.texts()[0];
  EXPECT_EQ(t.font, UIFonts::fontFor(UIFonts::language()));
  EXPECT_EQ(t.align, TextAlign::Center);
  // The group's alpha of 0.5 reaches the text through the item's colour.
  EXPECT_FLOAT_EQ(t.color.a, 0.5f);
  // The 300x40 label is centred in 1280x720: 640 - 150 = 490 and 360 - 20 = 340, unaffected by the
  // half-size window.
  EXPECT_FLOAT_EQ(t.rect.x, 490.0f);
  EXPECT_FLOAT_EQ(t.rect.y, 340.0f);
  // A quarter wedge from the top: two triangles fanning from the centre.
  ASSERT_EQ(list.triangles().size(), 1u);
  EXPECT_EQ(list.triangles()[0].vertexCount, 6u);
  // One rectangle, one text and one triangle item add up to three.
  EXPECT_EQ(list.size(), 3u);
}

// The selected element wears a frame just outside its rectangle, whatever its own
// colours; nothing else does, and a frame can be switched off.
TEST(UIDrawing, TheSelectedElementIsFramed) {
  UIFixture f;
  auto* ok = f.selectable<UIButton>(nullptr, "Ok", {{0, 1}, {0, 1}, {0, 1}, {100, -50}, {200, 60}});
  f.selectable<UIButton>(nullptr, "Close", {{0, 1}, {0, 1}, {0, 1}, {400, -50}, {200, 60}});
  ok->outlineWidth = 4.0f;
  f.canvas->layout();
  // Each call draws into a fresh list and picks out the frame by its colour, so the check relies
  // on no other rectangle sharing outlineColor.
  auto frameOf = [&] {
    DrawList list;
    UIRenderer::drawCanvas(*f.canvas, list);
    std::vector<RectItem> frame;
    for (const RectItem& r : list.rects())
      if (r.color == ok->outlineColor) frame.push_back(r);
    return frame;
  };
  EXPECT_TRUE(frameOf().empty()) << "nothing selected, nothing framed";
  f.ui.setSelected(ok);
  const auto frame = frameOf();
  // The frame is made of four separate rectangles, so the loop below joins them into one outer
  // box. The limits start inverted so that the first rectangle replaces them.
  ASSERT_EQ(frame.size(), 4u);
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  for (const RectItem& r : frame) {
    left = std::min(left, r.corner.x);
    top = std::min(top, r.corner.y);
    right = std::max(right, r.corner.x + r.size.x);
    bottom = std::max(bottom, r.corner.y + r.size.y);
  }
  // The button covers x 100..300 and y 50..110 in reference pixels. An outline of 4 pushes each
  // side outwards, giving 96..304 and 46..114.
  EXPECT_FLOAT_EQ(left, 96.0f);
  EXPECT_FLOAT_EQ(top, 46.0f);
  EXPECT_FLOAT_EQ(right, 304.0f);
  EXPECT_FLOAT_EQ(bottom, 114.0f);
  // The button stays selected here, so the width of 0 alone has to remove the frame.
  ok->outlineWidth = 0.0f;
  EXPECT_TRUE(frameOf().empty()) << "switched off";
}

} // namespace
} // namespace duskrun

#endif
