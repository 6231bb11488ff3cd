#pragma once
// A short forced movement of an attacker during an attack.
#include "engine/core/Math.h"

#include <string>

namespace duskrun {

struct AtkPush {
  // Direction; x follows the attacker's facing.
  Vec2 pow{};
  // Units per second along the normalised direction.
  float speedpush = 0.0f;
  float durationpush = 0.0f;
  std::string remark;
};

} // namespace duskrun
