#include "UIFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIScrollbar.h"
#include "engine/ui/UIToggle.h"

#include <gtest/gtest.h>

namespace duskrun {
namespace {

using testing::Placement;
using testing::UIFixture;

// A settings-like panel:   [Play]   [Quit]
//                          [Sound toggle]
//                          [Volume bar, horizontal]
//                          [Back]
struct Panel {
  explicit Panel(UIFixture& f) {
    panel = f.element(nullptr, "Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 500}});
    play = f.selectable<UIButton>(panel, "Play", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-120, -20}, {200, 60}});
    quit = f.selectable<UIButton>(panel, "Quit", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {120, -20}, {200, 60}});
    sound = f.selectable<UIToggle>(panel, "Sound", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-120, -120}, {200, 60}});
    volume = f.selectable<UIScrollbar>(panel, "Volume", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -220}, {440, 40}});
    volume->direction = ScrollbarDirection::LeftToRight;
    volume->numberOfSteps = 3;
    back = f.selectable<UIButton>(panel, "Back", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 20}, {200, 60}});
  }
  std::string name(Selectable* s) const { return s ? s->object().name() : "none"; }
  SceneObject* panel;
  UIButton* play;
  UIButton* quit;
  UIToggle* sound;
  UIScrollbar* volume;
  UIButton* back;
};

TEST(Navigation, NearestByDirectionThroughAPanel) {
  UIFixture f;
  Panel p(f);
  f.frame();
  EXPECT_EQ(f.ui.selected(), nullptr);
  EXPECT_EQ(p.name(f.ui.firstSelectable()), "Play");
  struct Step {
    MoveDirection move;
    const char* lands;
  };
  const Step steps[] = {
      {MoveDirection::Down, "Play"}, // nothing selected: the first one
      {MoveDirection::Right, "Quit"},   {MoveDirection::Right, "Quit"}, // nothing further right
      {MoveDirection::Left, "Play"},    {MoveDirection::Down, "Sound"},  {MoveDirection::Down, "Volume"},
      {MoveDirection::Right, "Volume"}, // the bar takes presses along it ...
      {MoveDirection::Right, "Volume"}, {MoveDirection::Right, "Volume"}, // ... and past its end there is nothing
      {MoveDirection::Down, "Back"},    {MoveDirection::Up, "Volume"},   {MoveDirection::Left, "Volume"},
  };
  for (const Step& s : steps) {
    f.ui.navigate(s.move);
    EXPECT_EQ(p.name(f.ui.selected()), s.lands);
  }
  // Three steps: right twice reached the end, left once came back to the middle.
  EXPECT_FLOAT_EQ(p.volume->value(), 0.5f);
  f.ui.setSelected(p.sound);
  f.ui.navigate(MoveDirection::Up);
  EXPECT_EQ(p.name(f.ui.selected()), "Play");
}

TEST(Navigation, ExplicitNeighboursAndSkippedElements) {
  UIFixture f;
  Panel p(f);
  f.frame();
  p.play->navigation = NavigationMode::Explicit;
  p.play->selectOnDown = Handle<Selectable>(p.back);
  p.play->selectOnRight = nullptr;
  f.ui.setSelected(p.play);
  f.ui.navigate(MoveDirection::Right);
  EXPECT_EQ(p.name(f.ui.selected()), "Play");
  f.ui.navigate(MoveDirection::Down);
  EXPECT_EQ(p.name(f.ui.selected()), "Back");
  // A switched-off or disabled element is passed over.
  p.sound->interactable = false;
  p.quit->interactable = false;
  p.volume->object().setActive(false);
  f.ui.navigate(MoveDirection::Up);
  EXPECT_EQ(p.name(f.ui.selected()), "Play");
  // Not to a neighbour that cannot be used.
  p.back->interactable = false;
  f.ui.navigate(MoveDirection::Down);
  EXPECT_EQ(p.name(f.ui.selected()), "Play");
}

TEST(Navigation, StaysOnItsCanvasAndInItsGroup) {
  UIFixture f;
  Panel p(f);
  // A second canvas with a button right of everything.
  SceneObject* other = f.engine.world().createObject("Other");
  auto* overlay = other->addComponent<Canvas>();
  overlay->setView({0, 0}, {1280, 720});
  overlay->sortingOrder = -1;
  f.selectable<UIButton>(other, "Far", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}});
  f.frame();
  f.ui.setSelected(p.quit);
  f.ui.navigate(MoveDirection::Right);
  EXPECT_EQ(p.name(f.ui.selected()), "Quit");
  // A group that is not interactable takes all its elements out of navigation.
  p.panel->addComponent<CanvasGroup>()->interactable = false;
  f.ui.setSelected(nullptr);
  f.ui.navigate(MoveDirection::Down);
  // Nothing on the top canvas can be used: the one below gets the selection.
  EXPECT_EQ(p.name(f.ui.selected()), "Far");
}

TEST(Navigation, ArrowsAndPadMoveAndRepeatWhileHeld) {
  UIFixture f;
  Panel p(f);
  f.frame();
  f.ui.setSelected(p.play);
  f.key(SDL_SCANCODE_DOWN, true);
  f.frame();
  EXPECT_EQ(p.name(f.ui.selected()), "Sound");
  // Held: nothing more until the repeat delay (0.5 s), then every 0.1 s.
  f.frame(0.4);
  EXPECT_EQ(p.name(f.ui.selected()), "Sound");
  f.frame(0.11);
  EXPECT_EQ(p.name(f.ui.selected()), "Volume");
  f.frame(0.1);
  EXPECT_EQ(p.name(f.ui.selected()), "Back");
  f.key(SDL_SCANCODE_DOWN, false);
  f.frame();
  // The pad's d-pad moves too, once per press.
  f.padButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  f.frame();
  f.frame();
  EXPECT_EQ(p.name(f.ui.selected()), "Volume");
  f.padButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  f.padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  f.frame();
  EXPECT_EQ(p.name(f.ui.selected()), "Back");
}

TEST(Submit, ClicksTheSelectedButtonUnlessSwitchedOff) {
  UIFixture f;
  Panel p(f);
  int clicks = 0;
  const EventConnection clicked = p.play->onClick.add([&] { ++clicks; });
  f.frame();
  f.ui.setSelected(p.play);
  auto press = [&](SDL_GameControllerButton b) {
    f.padButton(b, true);
    f.frame();
    f.padButton(b, false);
    f.frame();
  };
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(clicks, 1);
  UIInputModule& module = f.input.uiModule();
  module.setSubmit(nullptr);
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(clicks, 1);
  module.setSubmit(module.defaultSubmit());
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(clicks, 2);
  // Submit on a toggle flips it; on a button that cannot be used, nothing.
  f.ui.setSelected(p.sound);
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(p.sound->isOn());
  p.play->interactable = false;
  f.ui.setSelected(p.play);
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(clicks, 2);
  int cancels = 0;
  const EventConnection cancelled = f.ui.cancelPressed.add([&] { ++cancels; });
  press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(cancels, 1);
}

TEST(Looks, SelectedPressedAndDisabledTints) {
  UIFixture f;
  Panel p(f);
  f.ui.setSelected(p.quit);
  p.back->interactable = false;
  f.frame();
  EXPECT_EQ(p.quit->graphic()->tint, p.quit->selectedColor);
  EXPECT_EQ(p.play->graphic()->tint, p.play->normalColor);
  EXPECT_EQ(p.back->graphic()->tint, p.back->disabledColor);
}

} // namespace
} // namespace duskrun
