#pragma once
// Collider outlines for the debug view (--physics-debug): polylines in world units,
// y up, one colour per kind. Plain values, so a renderer can copy them straight into
// its draw list without knowing anything about physics.
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace duskrun {

enum class DebugShapeKind : std::uint8_t { Solid, Trigger, Chain };

struct DebugOutline {
  // A run of DebugShapes::points.
  std::uint32_t firstPoint = 0;
  std::uint32_t pointCount = 0;
  // Joins the last point back to the first.
  bool closed = true;
  DebugShapeKind kind = DebugShapeKind::Solid;
  Color color{};
  // The collider's object layer (cameras cull by it).
  int layer = 0;
};

struct DebugShapes {
  std::vector<Vec2> points;
  std::vector<DebugOutline> outlines;
  void clear() {
    points.clear();
    outlines.clear();
  }
};

} // namespace duskrun
