#pragma once
// How a pool request configures a hitbox before activating it. Settings a request
// does not apply keep what the hitbox had from its template or its last use.
#include "engine/core/Math.h"

namespace duskrun {

class IHitBoxAttr {
public:
  virtual ~IHitBoxAttr() = default;
  virtual void ApplyDamage(float damage) = 0;
  virtual void ApplyHurt(bool isHurt) = 0;
  // (0, 0) means no knock.
  virtual void ApplyKnock(Vec2 pow, float duration) = 0;
  virtual void ApplyLifeTime(float lifetime) = 0;
  virtual void SetAlwaysActive(bool active = false) = 0;
  virtual void SetContinueHit(bool isContinue, float duration) = 0;
};

} // namespace duskrun
