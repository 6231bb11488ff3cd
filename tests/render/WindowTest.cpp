// The window's part that runs without a screen: focus tracking and the player's
// display settings.
#include "tests/render/RenderTestSupport.h"

#include "engine/platform/Prefs.h"
#include "engine/render/SdlBackend.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace duskrun::test {
namespace {

// Focus is state the backend keeps from the events passed to platformEvent. It starts as focused,
// so the first event has to be a loss for a change to show.
TEST(Window, FocusFollowsTheWindowsEvents) {
  DisplaySettings settings;
  SdlBackend backend(SdlBackend::Mode::Offscreen, settings);
  ASSERT_TRUE(backend.ok());
  EXPECT_TRUE(backend.focused());
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(backend.window());
  event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  backend.platformEvent(&event);
  EXPECT_FALSE(backend.focused());
  // Another window's events are not ours.
  event.window.windowID += 100;
  // A gain carrying the wrong window id must leave the flag false. If the id were not compared,
  // this event would bring focus back.
  event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  backend.platformEvent(&event);
  EXPECT_FALSE(backend.focused());
  // Only the id is restored. The event still says gained, so the id alone decides this result.
  event.window.windowID = SDL_GetWindowID(backend.window());
  backend.platformEvent(&event);
  EXPECT_TRUE(backend.focused());
}

TEST(Window, DisplaySettingsDefaultsAndStoredChoices) {
  ScratchFolder data("render-prefs");
  DataFolder::set(data.path());
  // The argument is the cap used when none is stored. The later load passes 90 as well but gets
  // the stored 144.
  const DisplaySettings defaults = DisplaySettings::load(90);
  EXPECT_TRUE(defaults.vsync);
  EXPECT_EQ(defaults.frameCap, 90);
  EXPECT_TRUE(defaults.pauseWhenUnfocused) << "standing still while away is on by default";
  EXPECT_FALSE(defaults.fullscreen);
  DisplaySettings chosen = defaults;
  chosen.vsync = false;
  chosen.frameCap = 144;
  chosen.pauseWhenUnfocused = false;
  chosen.fullscreen = true;
  chosen.save();
  const DisplaySettings again = DisplaySettings::load(90);
  EXPECT_FALSE(again.vsync);
  EXPECT_EQ(again.frameCap, 144);
  EXPECT_FALSE(again.pauseWhenUnfocused);
  EXPECT_TRUE(again.fullscreen);
  // This writes the stored value directly, without save(). Loading turns -5 into 0 and does not
  // fall back to the 90 passed in.
  Prefs::setInt("display.frameCap", -5);
  EXPECT_EQ(DisplaySettings::load(90).frameCap, 0) << "a damaged cap means no cap, not a negative one";
  // The data folder is process-wide, so it is reset before the scratch folder goes away.
  DataFolder::set({});
}

TEST(Window, HeadlessRunsHaveNoWindowAndAlwaysHaveFocus) {
  RenderRig rig;
  EXPECT_FALSE(rig.render->hasWindow());
  EXPECT_TRUE(rig.render->windowFocused());
  EXPECT_EQ(RenderSystem::current(), rig.render.get());
}

} // namespace
} // namespace duskrun::test
