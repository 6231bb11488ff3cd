// The menu widgets: a slider's drag and steps, nine-slice pictures, elements that follow
// their object's offset and scale, a picture per selection state, an alpha curve on a
// panel, and a press on the world behind the UI.
#include "UIFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UISlice.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UIText.h"

#include <gtest/gtest.h>

#include <vector>

#ifdef DUSKRUN_UI_ANIMATES
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/UISpriteSwap.h"
#endif

namespace duskrun {
namespace {

using testing::UIFixture;

// Keeps a reference to the fixture, so the fixture has to be declared first and outlive it.
struct SliderRig {
  UIFixture& f;
  UISlider* slider;
  SceneObject* handle;
  SceneObject* fill;
  // A horizontal slider 400 wide at canvas (440..840, 340..380).
  explicit SliderRig(UIFixture& fixture) : f(fixture) {
    slider = f.selectable<UISlider>(nullptr, "Slider", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40}});
    // Anchored from corner to corner with no size of its own, the area covers the slider exactly.
    SceneObject* area = f.element(&slider->object(), "Area", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    fill = f.element(area, "Fill", {});
    fill->addComponent<UIImage>();
    // Stretched over the area's height but with a width of its own, 20; the slider moves it along
    // the bar.
    handle = f.element(area, "Handle", {{0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {20, 0}});
    handle->addComponent<UIImage>();
    slider->fillRect = fill->getComponent<RectTransform>();
    slider->handleRect = handle->getComponent<RectTransform>();
  }
};

// The bar runs from x 440 to 840, so a press at 540 is 100 / 400, a quarter of the way, and a
// quarter of the range 0..2 is 0.5.
TEST(Slider, DragsAlongItsBarAndStaysInItsRange) {
  UIFixture f;
  SliderRig rig(f);
  rig.slider->minValue = 0.0f;
  rig.slider->maxValue = 2.0f;
  std::vector<float> values;
  const EventConnection changed = rig.slider->onValueChanged.add([&](float v) { values.push_back(v); });
  // The first frame lays out the canvas, so the press has rectangles to land on.
  f.frame();
  f.mouseButton(true, 540, 360);
  f.frame();
  EXPECT_FLOAT_EQ(rig.slider->value(), 0.5f) << "a press a quarter along";
  f.mouseMove(2000, 360);
  f.frame();
  EXPECT_FLOAT_EQ(rig.slider->value(), 2.0f) << "past the end is the end";
  f.mouseButton(false, 2000, 360);
  f.frame();
  f.frame();
  EXPECT_EQ(UIFixture::rectOf(rig.fill), (UIRect{{440, 340}, {400, 40}}));
  EXPECT_FLOAT_EQ(UIFixture::rectOf(rig.handle).center().x, 840.0f);
  // One call for the press and one for the drag. The release comes at the same place, and neither
  // it nor the frames after it report a value again. This is checked before setValue() below
  // changes the value once more.
  EXPECT_EQ(values, (std::vector<float>{0.5f, 2.0f}));
  // Values set from code are held in the range too: -5 becomes the lower end, 0.
  rig.slider->setValue(-5.0f);
  EXPECT_FLOAT_EQ(rig.slider->value(), 0.0f);
}

// onMove() returns true when the slider used the press and false when navigation may have it. The
// value goes from 2.4, rounded to 2, to 3 and then 4; the third press to the right finds no room
// and is passed on.
TEST(Slider, NavigationStepsItAndPassesOnAtEitherEnd) {
  UIFixture f;
  SliderRig rig(f);
  rig.slider->minValue = 0.0f;
  rig.slider->maxValue = 4.0f;
  rig.slider->wholeNumbers = true;
  rig.slider->setValueWithoutNotify(2.4f);
  EXPECT_FLOAT_EQ(rig.slider->value(), 2.0f) << "whole numbers only";
  EXPECT_TRUE(rig.slider->onMove(MoveDirection::Right));
  EXPECT_FLOAT_EQ(rig.slider->value(), 3.0f);
  EXPECT_TRUE(rig.slider->onMove(MoveDirection::Right));
  EXPECT_FALSE(rig.slider->onMove(MoveDirection::Right)) << "at the end the press moves the selection on";
  EXPECT_FALSE(rig.slider->onMove(MoveDirection::Up)) << "across the bar too";
  // From 4 there is room to the left, so this refusal can only come from the slider being switched
  // off.
  rig.slider->interactable = false;
  EXPECT_FALSE(rig.slider->onMove(MoveDirection::Left));
  EXPECT_FLOAT_EQ(rig.slider->value(), 4.0f);
}

TEST(NineSlice, CornersKeepTheirSizeAndTheMiddleStretches) {
  // A 24x16 frame with a 4-pixel border at 3 canvas units a pixel, over 120x60.
  const UISlices s = UISlice::cut({{10, 20}, {120, 60}}, {100, 50, 24, 16}, {4, 4, 4, 4}, 3.0f);
  ASSERT_EQ(s.count, 9);
  const UISlicePart& topLeft = s.parts[0];
  // Four border pixels at 3 units each make a 12 by 12 corner. The rectangle's y runs up, so the
  // top-left corner starts at 20 + 60 - 12 = 68, while the source's y runs down and the same
  // corner starts at the frame's own 50.
  EXPECT_EQ(topLeft.rect, (UIRect{{10, 68}, {12, 12}}));
  EXPECT_EQ(topLeft.source, (std::array<int, 4>{100, 50, 4, 4}));
  const UISlicePart& middle = s.parts[4];
  // What two borders of 12 leave: 120 - 24 = 96 wide and 60 - 24 = 36 high. In the source it is 24
  // - 8 = 16 by 16 - 8 = 8 pixels.
  EXPECT_EQ(middle.rect, (UIRect{{22, 32}, {96, 36}}));
  EXPECT_EQ(middle.source, (std::array<int, 4>{104, 54, 16, 8}));
  const UISlicePart& bottomRight = s.parts[8];
  EXPECT_EQ(bottomRight.rect, (UIRect{{118, 20}, {12, 12}}));
  // The last 4 pixels of the frame each way: 100 + 24 - 4 = 120 and 50 + 16 - 4 = 62.
  EXPECT_EQ(bottomRight.source, (std::array<int, 4>{120, 62, 4, 4}));
  // Too small for its borders: they shrink together and the middle goes.
  const UISlices small = UISlice::cut({{0, 0}, {12, 12}}, {0, 0, 24, 16}, {4, 4, 4, 4}, 3.0f);
  // Two borders of 12 need 24 units but only 12 are there, so each is halved to 6. Nothing is left
  // between them, and only the four corners remain.
  EXPECT_EQ(small.count, 4);
  EXPECT_EQ(small.parts[0].rect.size, (Vec2{6, 6}));
  // No border at all: one piece, the whole frame.
  EXPECT_EQ(UISlice::cut({{0, 0}, {50, 50}}, {0, 0, 8, 8}, {0, 0, 0, 0}, 3.0f).count, 1);
}

// Anchors place the panel first; its object's local position and scale are then applied on top,
// and carry down to its children.
TEST(Layout, AnElementFollowsItsObjectsOffsetAndScaleWithWhatIsBelowIt) {
  UIFixture f;
  SceneObject* panel = f.element(nullptr, "Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}});
  SceneObject* corner = f.element(panel, "Corner", {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {20, 20}});
  auto* label = corner->addComponent<UIText>();
  f.frame();
  EXPECT_EQ(UIFixture::rectOf(panel), (UIRect{{540, 310}, {200, 100}}));
  panel->transform().setLocalPosition({-100, 0});
  panel->transform().setLocalScale({2, 2});
  f.canvas->layout();
  // The centre moves from 640 to 540 and stays at y 360. Twice the size around it is 400 by 200,
  // starting at (340, 260).
  EXPECT_EQ(UIFixture::rectOf(panel), (UIRect{{340, 260}, {400, 200}})) << "moved, then grown about its pivot";
  // The corner's offset of 10 is doubled along with its size: 340 + 20 = 360 and 260 + 20 = 280.
  EXPECT_EQ(UIFixture::rectOf(corner), (UIRect{{360, 280}, {40, 40}})) << "what is below grows with it";
  // The label's own object is not scaled; the 2 comes down from the panel.
  EXPECT_EQ(label->rectTransform()->drawScale(), (Vec2{2, 2}));
  panel->transform().setLocalScale({-1, 1});
  f.canvas->layout();
  // A scale of -1 must not give a negative width, so the size is the same as at scale 1.
  EXPECT_EQ(UIFixture::rectOf(panel).size, (Vec2{200, 100})) << "a mirrored element keeps its rectangle";
}

TEST(WorldPointer, APressNoElementTakesGoesToTheWorldInReferencePixels) {
  UIFixture f;
  // Anchor and pivot are both the top-left corner, so the button covers window pixels 0..200
  // across and 0..100 down.
  f.selectable<UIButton>(nullptr, "Button", {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {200, 100}});
  std::vector<Vec2> presses;
  const EventConnection heard = f.ui.worldPointerDown.add([&](Vec2 at) { presses.push_back(at); });
  f.frame();
  f.mouseButton(true, 100, 50); // on the button, top-left
  f.frame();
  f.mouseButton(false, 100, 50);
  f.frame();
  f.mouseButton(true, 900, 600);
  f.frame();
  f.mouseButton(false, 900, 600);
  f.frame();
  // Only the second press is heard: the button took the first, and releases are not reported.
  ASSERT_EQ(presses.size(), 1u);
  // The point keeps the window's direction, y down; in canvas units it would be 720 - 600 = 120.
  EXPECT_EQ(presses[0], (Vec2{900, 600}));
}

#ifdef DUSKRUN_UI_ANIMATES

TEST(SpriteSwap, TheSelectablesImageShowsTheFrameOfItsState) {
  UIFixture f;
  auto* button = f.selectable<UIButton>(nullptr, "Button", {});
  auto* swap = button->object().addComponent<UISpriteSwap>();
  // Each frame has to resolve before going on, because shows() below reads through its frame
  // pointer. The highlighted frame is left unset on purpose for the hover check.
  ASSERT_TRUE(SpriteRef::resolve("menu/button/normal", swap->normal));
  ASSERT_TRUE(SpriteRef::resolve("menu/button/selected", swap->selected));
  ASSERT_TRUE(SpriteRef::resolve("menu/button/disabled", swap->disabled));
  auto* image = button->object().getComponent<UIImage>();
  // Compares the part of the sheet the image draws with the frame's rectangle, which is enough to
  // tell the states apart.
  auto shows = [&](const SpriteRef& frame) {
    return image->spriteRect == std::array<int, 4>{frame.frame->x, frame.frame->y, frame.frame->w, frame.frame->h};
  };
  f.frame();
  EXPECT_TRUE(shows(swap->normal));
  f.ui.setSelected(button);
  f.frame();
  EXPECT_TRUE(shows(swap->selected));
  EXPECT_EQ(image->tint, Color{}) << "no tint over the picture";
  // The middle of the window, where a default placement puts the button, so the pointer is now
  // over it while it is still selected.
  f.mouseMove(640, 360);
  f.frame();
  EXPECT_TRUE(shows(swap->selected)) << "no highlighted frame: selected wins, then the normal one";
  button->interactable = false;
  f.frame();
  EXPECT_TRUE(shows(swap->disabled));
}

TEST(AlphaCurve, AClipFadesAPanelsGroupOrItsGraphic) {
  UIFixture f;
  const char* clip = R"({"type": "AnimationClip", "loop": false, "length": 1,
    "curves": [{"path": "Panel", "property": "alpha", "curve": [[0, 0], [1, 1]]},
               {"path": "Label", "property": "alpha", "curve": [[0, 1], [1, 0]]}]})";
  // The curves' paths are names below the object that holds the Animator, so Panel and Label have
  // to be children of Root.
  auto parsed = AnimationClip::parse(nlohmann::json::parse(clip), "fade.json");
  ASSERT_TRUE(parsed);
  SceneObject* root = f.element(nullptr, "Root", {});
  SceneObject* panel = f.element(root, "Panel", {});
  // With a group on the object, the alpha curve drives the group and leaves the image beside it
  // alone. The label has no group, so its curve drives the text's own colour.
  auto* group = panel->addComponent<CanvasGroup>();
  auto* panelImage = panel->addComponent<UIImage>();
  SceneObject* label = f.element(root, "Label", {});
  auto* text = label->addComponent<UIText>();
  auto controller = std::make_shared<AnimatorController>();
  AnimatorStateDef state;
  state.name = "Fade";
  state.clip = parsed;
  controller->states.push_back(state);
  auto* animator = root->addComponent<Animator>();
  animator->setController(controller);
  // Stepped by hand, without a frame. Half a second is the middle of the one-second clip, where
  // the rising and the falling curve both read 0.5.
  animator->step(0.5f);
  EXPECT_NEAR(group->alpha, 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(panelImage->color.a, 1.0f) << "the group fades it; the picture keeps its own alpha";
  EXPECT_NEAR(text->color.a, 0.5f, 1e-3f);
}

#endif

} // namespace
} // namespace duskrun
