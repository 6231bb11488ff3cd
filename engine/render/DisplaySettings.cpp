/*
 * Reads and writes the player's window choices through Prefs, keeping each switch as an integer 0
 * or 1; load() and save() must agree on the keys.
 */
#include "engine/render/DisplaySettings.h"

#include "engine/platform/Prefs.h"

namespace duskrun {

DisplaySettings DisplaySettings::load(int targetFrameRate) {
  DisplaySettings s;
  s.vsync = Prefs::getInt("display.vsync", 1) != 0;
  s.frameCap = Prefs::getInt("display.frameCap", targetFrameRate > 0 ? targetFrameRate : 90);
  // A negative stored cap becomes 0, which means no limit.
  if (s.frameCap < 0) s.frameCap = 0;
  s.pauseWhenUnfocused = Prefs::getInt("display.pauseWhenUnfocused", 1) != 0;
  s.fullscreen = Prefs::getInt("display.fullscreen", 0) != 0;
  return s;
}

void DisplaySettings::save() const {
  Prefs::setInt("display.vsync", vsync ? 1 : 0);
  Prefs::setInt("display.frameCap", frameCap);
  Prefs::setInt("display.pauseWhenUnfocused", pauseWhenUnfocused ? 1 : 0);
  Prefs::setInt("display.fullscreen", fullscreen ? 1 : 0);
}

} // namespace duskrun
