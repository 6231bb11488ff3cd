#pragma once
// The strongest control behind an action at one moment, and where it came from.
#include "engine/core/Math.h"

#include <string>

namespace duskrun {

struct InputReading {
  Vec2 value{};
  std::string control; // "<Keyboard>/w"
  std::string layout;  // "Keyboard"
  std::string device;  // display name
  float magnitude() const { return value.length(); }
};

} // namespace duskrun
