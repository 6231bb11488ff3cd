#pragma once
// Anything a hitbox can hurt: heroes, enemies, bosses and the parts of large fighters.
// Fighters never call each other; a hitbox calls these in the order the slots are
// listed, starting with CheckIsDash.
#include "engine/core/Math.h"

namespace duskrun {

class IDamage {
public:
  virtual ~IDamage() = default;
  // childindex names the part that was hit; 0 is the body.
  virtual void TakenDamage(float damage, int childindex = 0) = 0;
  // Receivers that cannot be pushed ignore it.
  virtual void Knock(Vec2 pow, float duration) = 0;
  virtual void AwakeFromKnock() = 0;
  // True while a dash makes the receiver untouchable: the hitbox then leaves it alone
  // and stays armed.
  virtual bool CheckIsDash() = 0;
  virtual void Hurting() = 0;
};

} // namespace duskrun
