/*
 * Provides a box held as two corners, grown point by point with include(); start from around(),
 * since a default box would keep its initial corners inside the result.
 */
#pragma once
#include "engine/core/Math.h"

#include <algorithm>

namespace duskrun {

// An axis-aligned box in world units.
struct Bounds {
  Vec2 min{};
  Vec2 max{};
  // Boxes that merely share an edge or a corner count as overlapping.
  bool overlaps(const Bounds& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
  }
  Vec2 center() const { return (min + max) * 0.5f; }
  Vec2 size() const { return max - min; }
  void include(Vec2 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
  }
  static Bounds around(Vec2 p) { return {p, p}; }
};

} // namespace duskrun
