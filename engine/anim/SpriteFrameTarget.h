#pragma once
// What an animator shows its clips' sprites on: the object's sprite renderer (or a
// UI image). Kept as an interface so animation needs nothing of the render module.
#include "engine/anim/SpriteSheet.h"

namespace duskrun {

class SpriteFrameTarget {
public:
  virtual ~SpriteFrameTarget() = default;
  virtual void setAnimatedSprite(const SpriteRef& sprite) = 0;
};

} // namespace duskrun
