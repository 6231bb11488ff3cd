/*
 * Checks the geometry of partly filled images: the rectangle and texture range of a straight fill,
 * the outline of a radial one, and how UIImage uses them. The straight cases run from a table
 * through one parameterised test, and radial outlines are mostly compared point by point. Both
 * call UIFill directly, without a UI. The ImageFill tests go through the component on a canvas,
 * where the amount is clamped and the image type decides whether it matters. Rectangles are a
 * corner and a size, with y pointing up.
 */
#include "UIFixture.h"

#include "engine/core/Log.h"
#include "engine/ui/UIFill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace duskrun {
namespace {

// Placed away from zero so that a result which forgets the bar's own position fails. A quarter of
// its width is 50 and half its height is 10.
const UIRect kBar{{100, 50}, {200, 20}};

struct LinearCase {
  const char* name;
  FillMethod method;
  // 0 is the left or bottom edge and 1 the right or top one, depending on the method.
  int origin;
  float amount;
  UIRect shown;
  // The texture range shrinks with the rectangle, so the picture is cropped and not squeezed.
  Vec2 uvMin, uvMax;
};
// A failing case names itself.
void PrintTo(const LinearCase& c, std::ostream* out) { *out << c.name; }

// HorizontalFromRight, worked through: a quarter of 200 is 50, so the part starts at 100 + 200 -
// 50 = 250 and shows u from 0.75 to 1. Amounts outside 0 to 1 are clamped, and an empty part has
// no extent along the fill but keeps its size across it.
const LinearCase kLinear[] = {
    {"HorizontalFromLeft", FillMethod::Horizontal, 0, 0.25f, {{100, 50}, {50, 20}}, {0, 0}, {0.25f, 1}},
    {"HorizontalFromRight", FillMethod::Horizontal, 1, 0.25f, {{250, 50}, {50, 20}}, {0.75f, 0}, {1, 1}},
    {"VerticalFromBottom", FillMethod::Vertical, 0, 0.5f, {{100, 50}, {200, 10}}, {0, 0}, {1, 0.5f}},
    {"VerticalFromTop", FillMethod::Vertical, 1, 0.5f, {{100, 60}, {200, 10}}, {0, 0.5f}, {1, 1}},
    {"Empty", FillMethod::Horizontal, 0, 0.0f, {{100, 50}, {0, 20}}, {0, 0}, {0, 1}},
    {"OverfullIsFull", FillMethod::Horizontal, 0, 3.0f, kBar, {0, 0}, {1, 1}},
    {"NegativeIsEmpty", FillMethod::Vertical, 0, -1.0f, {{100, 50}, {200, 0}}, {0, 0}, {1, 0}},
};

class LinearFill : public ::testing::TestWithParam<LinearCase> {};

TEST_P(LinearFill, ShowsItsShareFromTheOrigin) {
  const LinearCase& c = GetParam();
  const UIFillPart part = UIFill::linear(kBar, c.method, c.origin, c.amount);
  // Exact comparison works because the quarters and halves in the table have exact float values.
  EXPECT_EQ(part.rect, c.shown);
  EXPECT_EQ(part.uvMin, c.uvMin);
  EXPECT_EQ(part.uvMax, c.uvMax);
}

// The case names become test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(UI, LinearFill, ::testing::ValuesIn(kLinear),
                         [](const auto& info) { return std::string(info.param.name); });

void expectPoints(const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
  // Ends the helper on a size mismatch, before the loop could index past the end of got.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-3f) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-3f) << "point " << i;
  }
}

// An outline starts with the centre, then the middle of the origin edge, the corners it passes and
// the end point. An eighth of a turn on a square ends right on a corner, which is listed once,
// giving three points.
TEST(RadialFill, WedgeSweepsFromItsOriginEdge) {
  const UIRect square{{0, 0}, {100, 100}};
  // From the top, clockwise, a quarter: centre, top middle, top-right corner, right middle.
  expectPoints(UIFill::radial(square, 2, true, 0.25f), {{50, 50}, {50, 100}, {100, 100}, {100, 50}});
  // The same the other way round.
  expectPoints(UIFill::radial(square, 2, false, 0.25f), {{50, 50}, {50, 100}, {0, 100}, {0, 50}});
  // From the bottom, clockwise, an eighth ends at the bottom-left corner.
  expectPoints(UIFill::radial(square, 0, true, 0.125f), {{50, 50}, {50, 0}, {0, 0}});
  EXPECT_TRUE(UIFill::radial(square, 2, true, 0.0f).empty());
  // Full: the outline goes all the way round through the four corners and closes.
  const auto full = UIFill::radial(square, 2, true, 1.0f);
  // Seven points are the centre, the start, four corners and the start again, which is why the
  // last one is compared with index 1 and not index 0.
  ASSERT_EQ(full.size(), 7u);
  EXPECT_NEAR(full.back().x, full[1].x, 1e-3f);
  EXPECT_NEAR(full.back().y, full[1].y, 1e-3f);
}

TEST(RadialFill, WideRectangleMeetsItsEdges) {
  const UIRect wide{{0, 0}, {200, 100}};
  // Half a turn from the right edge, counter-clockwise: over the top to the left edge.
  expectPoints(UIFill::radial(wide, 1, false, 0.5f), {{100, 50}, {200, 50}, {200, 100}, {0, 100}, {0, 50}});
}

TEST(ImageFill, AmountIsClampedAndNotANumberKept) {
  testing::UIFixture f;
  SceneObject* o = f.element(nullptr, "Bar", {{0, 0}, {0, 0}, {0, 0}, {100, 50}, {200, 20}});
  auto* image = o->addComponent<UIImage>();
  image->type = ImageType::Filled;
  image->fillMethod = FillMethod::Horizontal;
  // The shown part is cut from the laid-out rectangle, so the layout has to run first. At 0.4 the
  // 200 wide bar shows 80.
  f.canvas->layout();
  image->setFillAmount(0.4f);
  EXPECT_EQ(image->shownPart().rect, (UIRect{{100, 50}, {80, 20}}));
  LogCapture log;
  // Comparisons with NaN are false, so it needs handling apart from the range clamp: the earlier
  // 0.4 stays and a message is logged.
  image->setFillAmount(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(image->getFillAmount(), 0.4f);
  EXPECT_TRUE(log.contains("not a number"));
  image->setFillAmount(7.0f);
  EXPECT_FLOAT_EQ(image->getFillAmount(), 1.0f);
  // A simple image shows whole whatever its amount.
  image->type = ImageType::Simple;
  image->setFillAmount(0.1f);
  EXPECT_EQ(image->shownPart().rect, (UIRect{{100, 50}, {200, 20}}));
  EXPECT_TRUE(image->shownFan().empty());
  // The 0.1 set while the image was simple was stored all the same, so switching back to a filled
  // type gives a fan at once.
  image->type = ImageType::Filled;
  image->fillMethod = FillMethod::Radial360;
  EXPECT_FALSE(image->shownFan().empty());
}

TEST(ImageFill, TemplateFieldGoesThroughTheClamp) {
  testing::UIFixture f;
  SceneObject* o = f.element(nullptr, "Bar", {});
  auto* image = o->addComponent<UIImage>();
  FieldContext context;
  std::vector<std::string> errors;
  context.errors = &errors;
  // Reading the template has to end in the same clamp as setFillAmount(): 1.5 becomes 1, and this
  // does not count as an error in the template.
  TypeRegistry::instance().readFields(*image, Json::parse(R"({"imageType": "Filled", "fillAmount": 1.5})"), context);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(image->type, ImageType::Filled);
  EXPECT_FLOAT_EQ(image->getFillAmount(), 1.0f);
}

} // namespace
} // namespace duskrun
