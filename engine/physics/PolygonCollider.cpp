/*
 * Stores an outline and describes it as one Polygon shape; setting new points reports the change
 * through shapeChanged.
 */
#include "engine/physics/PolygonCollider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace duskrun {

DUSKRUN_COMPONENT(PolygonCollider) {
  type.base<Collider>();
  type.property("points", &PolygonCollider::points, &PolygonCollider::setPoints);
}

void PolygonCollider::setPoints(const std::vector<Vec2>& points) {
  points_ = points;
  shapeChanged();
}

void PolygonCollider::describe(std::vector<ColliderShape>& out) const {
  // Added by code and not given its points yet: nothing to say.
  if (points_.empty()) return;
  // One or two points enclose no area. The output is left as it was, just as for an empty list,
  // but here with a warning.
  if (points_.size() < 3) {
    logWarning("\"", object().path(), "\": PolygonCollider needs at least 3 points; no shape");
    return;
  }
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Polygon;
  const Vec2 c = offset();
  shape.points.reserve(points_.size());
  for (Vec2 p : points_) shape.points.push_back(p + c);
  out.push_back(std::move(shape));
}

} // namespace duskrun
