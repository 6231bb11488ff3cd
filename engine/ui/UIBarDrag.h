#pragma once
// Where a pointer dragging along a bar puts its value: the shared drag of scroll bars
// and sliders. The handle takes `handleFraction` of the bar's length and slides along
// the rest; `grab` is where on the handle the pointer took it, so taking the handle
// never makes it jump.
#include "engine/core/Math.h"
#include "engine/ui/UIRect.h"

namespace duskrun {

// 0 to 1 along the bar's free length, before any reversal of its direction.
inline float dragAlongBar(const UIRect& bar, float handleFraction, bool horizontal, Vec2 point, float grab) {
  const float length = horizontal ? bar.size.x : bar.size.y;
  const float free = length * (1.0f - handleFraction);
  if (free <= 0.0f) return 0.0f;
  const float at = (horizontal ? point.x - bar.min.x : point.y - bar.min.y) - grab - length * handleFraction * 0.5f;
  return clamp01(at / free);
}

} // namespace duskrun
