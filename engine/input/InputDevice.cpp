/*
 * Answers what a device's controls read, working out the d-pad vector and the stick deadzone at
 * each call, and drops stored values that must not linger.
 */
#include "engine/input/InputDevice.h"

namespace duskrun {

void InputDevice::setConnected(bool connected) {
  connected_ = connected;
  // A pad unplugged mid-press must not leave its buttons held.
  if (!connected) releaseAll();
}

Vec2 InputDevice::raw(const std::string& control) const {
  auto it = controls_.find(control);
  return it == controls_.end() ? Vec2{} : it->second;
}

Vec2 InputDevice::read(const std::string& control, const InputSettings& settings) const {
  if (control == "dpad") {
    Vec2 v{raw("dpad/right").x - raw("dpad/left").x, raw("dpad/up").x - raw("dpad/down").x};
    // Right and up together give (1, 1), scaled to about (0.71, 0.71), so a diagonal is no
    // stronger than one direction.
    return v.sqrLength() > 1.0f ? v.normalized() : v;
  }
  if (layout_ == "Gamepad" && (control == "leftStick" || control == "rightStick"))
    return settings.applyStickDeadzone(raw(control));
  return raw(control);
}

void InputDevice::clearFrameDeltas() {
  // Looked up first because operator[] would add the control to a device that has none.
  if (controls_.count("scroll")) controls_["scroll"] = {};
  if (controls_.count("delta")) controls_["delta"] = {};
}

} // namespace duskrun
