#pragma once
// A solid outline through `points` (object space, offset added), in either winding.
// Concave outlines are split into triangles.
#include "engine/physics/Collider.h"

#include <vector>

namespace duskrun {

class PolygonCollider : public Collider {
public:
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(const std::vector<Vec2>& points);

  void describe(std::vector<ColliderShape>& out) const override;

private:
  std::vector<Vec2> points_;
};

} // namespace duskrun
