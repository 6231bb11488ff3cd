#pragma once
// One device's controls as they stand: buttons read 0 or 1 (triggers 0 to 1) in x,
// sticks, the pointer position and the scroll wheel as 2D values. Derived controls
// ("dpad" from its four buttons) and processors (stick deadzones) apply on reading.
#include "engine/core/Math.h"
#include "engine/input/InputSettings.h"

#include <map>
#include <string>

namespace duskrun {

class InputDevice {
public:
  InputDevice(int id, std::string layout, std::string name, bool scripted)
      : id_(id), layout_(std::move(layout)), name_(std::move(name)), scripted_(scripted) {}

  int id() const { return id_; }
  // "Keyboard", "Mouse", "Gamepad", "Touchscreen".
  const std::string& layout() const { return layout_; }
  const std::string& name() const { return name_; }
  // Fed by the headless runner's script rather than hardware.
  bool scripted() const { return scripted_; }
  bool connected() const { return connected_; }
  void setConnected(bool connected);

  void set(const std::string& control, Vec2 value) { controls_[control] = value; }
  void setButton(const std::string& control, bool down) { controls_[control] = {down ? 1.0f : 0.0f, 0.0f}; }
  Vec2 raw(const std::string& control) const;
  // The value a binding sees, after derived controls and processors.
  Vec2 read(const std::string& control, const InputSettings& settings) const;
  // Wheel movement counts once, in the frame it happened.
  void clearFrameDeltas();
  void releaseAll() { controls_.clear(); }

  // SDL's joystick instance id for gamepads, -1 otherwise.
  int nativeId = -1;

private:
  int id_;
  std::string layout_;
  std::string name_;
  bool scripted_;
  bool connected_ = true;
  std::map<std::string, Vec2> controls_;
};

} // namespace duskrun
