#pragma once
// One touch finger while it is on the screen. Positions are screen pixels measured
// from the lower-left corner, y up.
#include "engine/core/Math.h"

namespace duskrun {

struct Finger {
  // Slot of the finger, smallest free one when it lands; stable until it lifts.
  int index = 0;
  // Who reported it: SDL's finger id, the script's finger id, or the mouse.
  long long sourceId = 0;
  bool isActive = false;
  Vec2 screenPosition{};
  Vec2 startScreenPosition{};
  double startTime = 0.0;
};

} // namespace duskrun
