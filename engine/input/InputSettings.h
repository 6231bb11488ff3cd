#pragma once
// Tuning of the input layer, from content/Input/InputSettings.json: stick deadzones,
// the press point of analog buttons, the mouse standing in for a finger, and where
// the extra controller mappings are.
#include "engine/core/Math.h"

#include <map>
#include <string>
#include <vector>

namespace duskrun {

struct InputSettings {
  // Stick lengths below the minimum read as rest; above the maximum as full.
  float stickDeadzoneMin = 0.125f;
  float stickDeadzoneMax = 0.925f;
  // Triggers and other analog buttons count as pressed from here.
  float pressPoint = 0.5f;
  // On desktop the left mouse button acts as one touch finger.
  bool mouseAsFinger = true;
  // Scripted finger positions are given in this resolution.
  Vec2 referenceResolution{1280.0f, 720.0f};
  // Held navigation repeats after the delay, then at the rate (seconds, real time).
  float navigationRepeatDelay = 0.5f;
  float navigationRepeatRate = 0.1f;
  // Resource path (with extension) of the shipped controller mapping lines.
  std::string controllerMappings;

  // Rebinding: how long to wait for the player's control (real seconds), how far a
  // stick must move to count (drift stays below), the controls that cancel instead
  // of being taken, and the ones never taken.
  float rebindTimeout = 5.0f;
  float rebindStickThreshold = 0.5f;
  std::vector<std::string> rebindCancel{"<Keyboard>/escape", "<Gamepad>/start"};
  std::vector<std::string> rebindRefused;
  // Actions of other maps that are enabled along with a map's own ("Player" runs with
  // "UI/PauseGame" during play), so a control cannot be shared with them either.
  std::map<std::string, std::vector<std::string>> rebindConflictsWith;

  // Reads the settings file; every problem is reported and the default kept.
  static InputSettings load(const std::string& resourcePath, std::vector<std::string>* errors = nullptr);
  // Radial deadzone: rescales the stick so the live range maps onto 0..1.
  Vec2 applyStickDeadzone(Vec2 stick) const;
};

} // namespace duskrun
