#include "UIFixture.h"

#include "engine/assets/Template.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFonts.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIText.h"

#ifdef DUSKRUN_UI_ANIMATES
#include "engine/anim/AnimationSystem.h"
#endif

#include <gtest/gtest.h>

namespace duskrun {
namespace {

using testing::UIFixture;

TEST(Panel, WithoutAnAnimatorSwitchesItsContent) {
  UIFixture f;
  SceneObject* root = f.element(nullptr, "Panel", {});
  SceneObject* content = f.element(root, "Content", {});
  auto* panel = root->addComponent<UIPanel>();
  panel->content = content;
  std::vector<bool> changes;
  const EventConnection changed = panel->openChanged.add([&](bool open) { changes.push_back(open); });
  panel->close();
  EXPECT_FALSE(content->activeSelf());
  panel->toggle();
  EXPECT_TRUE(content->activeSelf());
  panel->open(); // already open: no news
  EXPECT_EQ(changes, (std::vector<bool>{true}));
  // The way a button's click reaches it.
  root->sendMessage("Close");
  EXPECT_FALSE(panel->isOpen());
  EXPECT_FALSE(panel->animated());
}

#ifdef DUSKRUN_UI_ANIMATES

// The shipped demo panel: opened by its animation machine, navigable, clickable,
// with a sound on click and a text in each language.
TEST(Panel, ShippedDemoPanelWorksEndToEnd) {
  LogCapture log;
  Content::instance().clearErrors();
  UIFixture f;
  AnimationSystem animation;
  f.engine.addSystem(&animation, 300);
  AudioSystem audio{SystemConfig{}};
  f.engine.addSystem(&audio, 500);
  UIFonts::reload();

  auto source = Content::instance().loadTemplate("UI/DemoPanel");
  ASSERT_TRUE(source);
  InstantiateOptions options;
  options.parent = f.canvasObject;
  SceneObject* panel = instantiate(f.engine.world(), *source, options);
  ASSERT_TRUE(panel);
  EXPECT_TRUE(Content::instance().errors().empty()) << Content::instance().errors().front();
  UIPanel* control = panel->getComponent<UIPanel>();
  ASSERT_TRUE(control->animated());
  f.frame();
  f.frame();
  SceneObject* frame = panel->find("Frame");
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->activeInHierarchy());

  // Keyboard: the first press selects Start, right goes to Back, enter clicks it.
  auto tap = [&](SDL_Scancode key) {
    f.key(key, true);
    f.frame();
    f.key(key, false);
    f.frame();
  };
  auto* start = panel->find("Frame/StartButton")->getComponent<UIButton>();
  auto* back = panel->find("Frame/BackButton")->getComponent<UIButton>();
  tap(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(f.ui.selected(), start);
  tap(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(f.ui.selected(), back);
  audio.recording()->clear();
  tap(SDL_SCANCODE_RETURN);
  ASSERT_EQ(audio.recording()->events().size(), 1u);
  EXPECT_EQ(audio.recording()->events()[0].clip, "Audio/ui_click.wav");
  // Gamepad: left and the south button click Start.
  f.padButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  f.frame();
  f.padButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  EXPECT_EQ(f.ui.selected(), start);
  int starts = 0;
  const EventConnection started = start->onClick.add([&] { ++starts; });
  f.padButton(SDL_CONTROLLER_BUTTON_A, true);
  f.frame();
  f.padButton(SDL_CONTROLLER_BUTTON_A, false);
  f.frame();
  EXPECT_EQ(starts, 1);
  // Mouse: a click in the middle of Start (window pixels, y down).
  const UIRect r = UIFixture::rectOf(&start->object());
  const int x = static_cast<int>(r.center().x), y = static_cast<int>(720 - r.center().y);
  f.mouseButton(true, x, y);
  f.mouseButton(false, x, y);
  f.frame();
  EXPECT_EQ(starts, 2);

  // One text in each language, each in its language's font.
  EXPECT_EQ(panel->find("Frame/TitleFirst")->getComponent<UIText>()->effectiveFont(), UIFonts::fontFor(0));
  EXPECT_EQ(panel->find("Frame/TitleSecond")->getComponent<UIText>()->effectiveFont(), UIFonts::fontFor(1));
  const float fill = panel->find("Frame/Bar/Amount")->getComponent<UIImage>()->getFillAmount();
  EXPECT_GT(fill, 0.0f);
  EXPECT_LT(fill, 1.0f);

  // Closing goes through the "Open" bool: the machine hides the frame.
  control->close();
  f.frame();
  f.frame();
  EXPECT_FALSE(frame->activeInHierarchy());
  control->open();
  f.frame();
  f.frame();
  EXPECT_TRUE(frame->activeInHierarchy());
  f.engine.removeSystem(&audio);
  f.engine.removeSystem(&animation);
}

#endif

} // namespace
} // namespace duskrun
