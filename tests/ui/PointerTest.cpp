/*
 * Drives buttons, scrollbars and toggles through simulated mouse and finger events and checks
 * which element reacts. Input calls on the fixture take effect at the next frame(), so the tests
 * run one frame first, then queue events and run another before they look at results. Window
 * positions have y down while canvas rectangles have y up, so in the 1280x720 view window y 340 is
 * canvas y 380. Raycasts, clicks and the widgets' own setters are also called directly, without a
 * frame in between.
 */
#include "UIFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIScrollbar.h"
#include "engine/ui/UIToggle.h"

#include <gtest/gtest.h>

namespace duskrun {
namespace {

using testing::UIFixture;

// One button in the middle of the screen: canvas (540..740, 330..390).
struct OneButton {
  // Anchors and pivot are all at the centre, so the 200x60 button spreads evenly around (640,
  // 360): 640 - 100 = 540 and 360 - 30 = 330.
  explicit OneButton(UIFixture& f) {
    button = f.selectable<UIButton>(nullptr, "Button", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 60}});
    // The callback captures this, so a OneButton must stay where it was built and not be copied or
    // moved. Tests declare it after the fixture, so it is destroyed first.
    clicked = button->onClick.add([this] { ++clicks; });
  }
  UIButton* button;
  int clicks = 0;
  EventConnection clicked;
};

struct ClickCase {
  const char* name;
  // Window pixels, y down.
  int downX, downY, upX, upY;
  int clicks;
};
// A failing case names itself.
void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.name; }

class MouseClicks : public ::testing::TestWithParam<ClickCase> {};

// Press and release are handled in separate frames, with the pointer moved in between, so the
// release position can differ from the press. A click counts only when both are over the button.
TEST_P(MouseClicks, ClickWhenPressedAndReleasedOverIt) {
  const ClickCase& c = GetParam();
  UIFixture f;
  OneButton b(f);
  f.frame();
  f.mouseButton(true, c.downX, c.downY);
  f.frame();
  f.mouseMove(c.upX, c.upY);
  f.mouseButton(false, c.upX, c.upY);
  f.frame();
  EXPECT_EQ(b.clicks, c.clicks);
}

// The button covers window x 540..740 and y 330..390. In MovedWithinIt both (560, 340) and (720,
// 380) lie inside, in ReleasedOutside y 500 is below it, and x 741 misses the right edge by one
// pixel.
INSTANTIATE_TEST_SUITE_P(UI, MouseClicks,
                         ::testing::Values(ClickCase{"Inside", 640, 360, 640, 360, 1},
                                           ClickCase{"MovedWithinIt", 560, 340, 720, 380, 1},
                                           ClickCase{"ReleasedOutside", 640, 360, 640, 500, 0},
                                           ClickCase{"PressedOutside", 100, 100, 640, 360, 0},
                                           ClickCase{"JustPastTheEdge", 741, 360, 741, 360, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Press and release both arrive before a single frame, so the click must not depend on seeing the
// button held at the end of a frame.
TEST(Pointer, TapInsideOneFrameClicksAndSelects) {
  UIFixture f;
  OneButton b(f);
  f.frame();
  f.mouseButton(true, 640, 360);
  f.mouseButton(false, 640, 360);
  f.frame();
  EXPECT_EQ(b.clicks, 1);
  EXPECT_EQ(f.ui.selected(), b.button);
}

TEST(Pointer, FingerTapClicksAndASecondFingerDoesNotSteal) {
  UIFixture f;
  OneButton b(f);
  f.frame();
  // Finger positions are fractions of the window: 0.5, 0.5 is pixel (640, 360), the button's
  // middle, while 0.1, 0.1 is (128, 72), well outside it.
  f.finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
  f.frame();
  // A second finger landing and lifting elsewhere leaves the first one's press alone.
  f.finger(SDL_FINGERDOWN, 2, 0.1f, 0.1f);
  f.finger(SDL_FINGERUP, 2, 0.1f, 0.1f);
  f.frame();
  EXPECT_EQ(b.clicks, 0);
  EXPECT_EQ(f.ui.pressed(), b.button);
  f.finger(SDL_FINGERUP, 1, 0.5f, 0.5f);
  f.frame();
  EXPECT_EQ(b.clicks, 1);
  // The mouse's stand-in finger is the mouse: one click per press, not two.
  f.mouseButton(true, 640, 360);
  f.mouseButton(false, 640, 360);
  f.frame();
  EXPECT_EQ(b.clicks, 2);
}

TEST(Pointer, WhatIsOnTopDecides) {
  UIFixture f;
  OneButton b(f);
  // A panel image drawn after the button covers it.
  SceneObject* cover = f.element(nullptr, "Cover", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}});
  cover->addComponent<UIImage>();
  f.frame();
  const Vec2 middle{640, 360};
  EXPECT_EQ(f.ui.raycast(middle).graphic->object().name(), "Cover");
  // The cover has an image but no selectable, so the hit ends there with null instead of reaching
  // the button underneath.
  EXPECT_EQ(f.ui.raycast(middle).selectable, nullptr);
  // ... unless it is not a raycast target, or its group lets the pointer through.
  cover->getComponent<UIImage>()->raycastTarget = false;
  // No frame runs between changing the flag and asking again: the raycast reads the current
  // settings.
  EXPECT_EQ(f.ui.raycast(middle).selectable, b.button);
  cover->getComponent<UIImage>()->raycastTarget = true;
  cover->addComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_EQ(f.ui.raycast(middle).selectable, b.button);
  // A canvas of higher order is on top of this one.
  SceneObject* top = f.engine.world().createObject("Top");
  auto* topCanvas = top->addComponent<Canvas>();
  topCanvas->setView({0, 0}, {1280, 720});
  topCanvas->sortingOrder = 5;
  f.element(top, "Dialog", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50}})->addComponent<UIImage>();
  f.frame();
  EXPECT_EQ(f.ui.raycast(middle).canvas, topCanvas);
  EXPECT_TRUE(f.ui.isPointerOverUI(middle));
  // Window (5, 5) is canvas (5, 715), outside the cover, the button and the dialog.
  EXPECT_FALSE(f.ui.isPointerOverUI({5, 5}));
}

TEST(Pointer, GroupThatIsNotInteractableRefusesClicks) {
  UIFixture f;
  OneButton b(f);
  // The group sits on the canvas object, above the button in the tree, so its setting reaches the
  // button from an ancestor.
  auto* group = f.canvasObject->addComponent<CanvasGroup>();
  group->interactable = false;
  f.frame();
  f.mouseButton(true, 640, 360);
  f.mouseButton(false, 640, 360);
  f.frame();
  EXPECT_EQ(b.clicks, 0);
  group->interactable = true;
  b.button->click();
  EXPECT_EQ(b.clicks, 1);
}

TEST(Pointer, DraggingAScrollbarHandle) {
  UIFixture f;
  // A horizontal bar 400 wide at canvas (440..840, 340..380), handle 1/4 of it.
  auto* bar = f.selectable<UIScrollbar>(nullptr, "Bar", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40}});
  SceneObject* handle = f.element(&bar->object(), "Handle", {});
  handle->addComponent<UIImage>();
  bar->direction = ScrollbarDirection::LeftToRight;
  bar->handleRect = handle->getComponent<RectTransform>();
  bar->setSize(0.25f);
  std::vector<float> values;
  const EventConnection changed = bar->onValueChanged.add([&](float v) { values.push_back(v); });
  f.frame();
  // A size of 0.25 makes the handle 400 * 0.25 = 100 wide, and at value 0 it starts at the bar's
  // left edge.
  EXPECT_EQ(UIFixture::rectOf(handle), (UIRect{{440, 340}, {100, 40}}));
  // Take the handle by its middle and drag it to the far end.
  f.mouseButton(true, 490, 360);
  f.frame();
  // Taking hold of the handle must not move it, so no value has been sent yet.
  EXPECT_TRUE(values.empty());
  f.mouseMove(690, 360);
  f.frame();
  // The handle can travel 400 - 100 = 300 units. Moving the pointer from 490 to 690 covers 200 of
  // them, which gives 2/3.
  EXPECT_NEAR(bar->value(), 2.0f / 3.0f, 1e-4f);
  f.mouseMove(1000, 360);
  f.mouseButton(false, 1000, 360);
  f.frame();
  // Pointer x 1000 lies past the bar's end at 840, and the value stops at 1.
  EXPECT_FLOAT_EQ(bar->value(), 1.0f);
  f.frame();
  EXPECT_EQ(UIFixture::rectOf(handle), (UIRect{{740, 340}, {100, 40}}));
  // Steps snap what the drag gives.
  bar->numberOfSteps = 5;
  bar->setValue(0.3f);
  // Five steps give 0, 0.25, 0.5, 0.75 and 1, and 0.3 is nearest to 0.25.
  EXPECT_FLOAT_EQ(bar->value(), 0.25f);
  EXPECT_EQ(values.back(), 0.25f);
}

TEST(Widgets, ToggleFlipsAndShowsItsCheck) {
  UIFixture f;
  auto* toggle = f.selectable<UIToggle>(nullptr, "Toggle", {});
  SceneObject* check = f.element(&toggle->object(), "Check", {});
  toggle->checkGraphic = check->addComponent<UIImage>();
  std::vector<bool> changes;
  const EventConnection changed = toggle->onValueChanged.add([&](bool on) { changes.push_back(on); });
  // The silent setter updates the check image but leaves the changes list untouched, so the list
  // holds just the click's true and the submit's false.
  toggle->setIsOnWithoutNotify(false);
  EXPECT_FALSE(check->getComponent<UIImage>()->enabled());
  toggle->onPointerClick();
  toggle->onSubmit();
  toggle->setIsOn(false); // no change, no call
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  toggle->setIsOnWithoutNotify(true);
  EXPECT_TRUE(check->getComponent<UIImage>()->enabled());
  EXPECT_EQ(changes.size(), 2u);
}

TEST(Widgets, CanvasGroupAlphaMultipliesDownTheTree) {
  UIFixture f;
  SceneObject* outer = f.element(nullptr, "Outer", {});
  SceneObject* inner = f.element(outer, "Inner", {});
  outer->addComponent<CanvasGroup>()->alpha = 0.5f;
  inner->addComponent<CanvasGroup>()->alpha = 0.5f;
  EXPECT_FLOAT_EQ(CanvasGroup::alphaAt(*inner), 0.25f);
  EXPECT_FLOAT_EQ(CanvasGroup::alphaAt(*outer), 0.5f);
  // A disabled group drops out of the product, leaving only the inner 0.5 instead of 0.5 * 0.5 =
  // 0.25.
  outer->getComponent<CanvasGroup>()->setEnabled(false);
  EXPECT_FLOAT_EQ(CanvasGroup::alphaAt(*inner), 0.5f);
}

} // namespace
} // namespace duskrun
