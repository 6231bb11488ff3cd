#pragma once
// One attack of a fighter, as its template describes it; turned into a live hitbox at
// the attack's hit frame.
#include "engine/core/Math.h"

#include <cstdint>
#include <string>

namespace duskrun {

struct EAtk {
  // The pooled hitbox template to use (the one whose id matches).
  int id = 0;
  // 0: the attacker's own damage stat.
  float damage = 0.0f;
  bool ishurt = false;
  // From the attack point; x follows the attacker's facing.
  Vec2 pointoffset{};
  Vec2 voffset{};
  Vec2 vsize{};
  Vec2 vknock{};
  float knockduration = 0.0f;
  float lifetime = 0.0f;
  bool edit = false;
  bool isparent = false;
  bool alwaysactive = false;
  bool isContinue = false;
  float conduration = 0.0f;
  std::uint8_t atkdamagesindex = 0;
  std::string remark;
};

} // namespace duskrun
