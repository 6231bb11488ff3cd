#pragma once
// A camera preset a combat area or portal puts the stage camera back to.
#include "engine/core/Math.h"

namespace duskrun {

struct ResetCameraCombat {
  float size = 0.0f;
  float smooth = 0.0f;
  Vec2 vclampX{};
  Vec2 vclampY{};
  Vec2 voffset{};
};

} // namespace duskrun
