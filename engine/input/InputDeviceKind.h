#pragma once
// The two kinds of device a player binds controls for: the keyboard with the mouse,
// and the gamepad. Each has its own column of bindings and its own reset.
#include <string>

namespace duskrun {

enum class InputDeviceKind { None, KeyboardMouse, Gamepad };

// "Keyboard" and "Mouse" are one kind; touch, pens and scripts' virtual devices none.
inline InputDeviceKind deviceKindOf(const std::string& layout) {
  if (layout == "Keyboard" || layout == "Mouse") return InputDeviceKind::KeyboardMouse;
  if (layout == "Gamepad") return InputDeviceKind::Gamepad;
  return InputDeviceKind::None;
}

inline const char* deviceKindName(InputDeviceKind kind) {
  switch (kind) {
  case InputDeviceKind::KeyboardMouse:
    return "keyboard and mouse";
  case InputDeviceKind::Gamepad:
    return "gamepad";
  case InputDeviceKind::None:
    break;
  }
  return "none";
}

} // namespace duskrun
