#pragma once
// A rectangle in canvas units: bottom-left corner and size, y up.
#include "engine/core/Math.h"

namespace duskrun {

struct UIRect {
  Vec2 min{};
  Vec2 size{};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
  bool operator==(const UIRect&) const = default;
};

} // namespace duskrun
