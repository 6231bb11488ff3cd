/*
 * Describes a single circle from a radius and the collider's offset, and reports a changed radius
 * through shapeChanged.
 */
#include "engine/physics/CircleCollider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace duskrun {

DUSKRUN_COMPONENT(CircleCollider) {
  type.base<Collider>();
  type.property("radius", &CircleCollider::radius, &CircleCollider::setRadius);
}

void CircleCollider::setRadius(float radius) {
  if (radius == radius_) return;
  radius_ = radius;
  shapeChanged();
}

void CircleCollider::describe(std::vector<ColliderShape>& out) const {
  // The negated test also refuses a NaN radius; the collider then adds no shape.
  if (!(radius_ > 0.0f)) {
    logWarning("\"", object().path(), "\": CircleCollider radius ", radius_, " is not positive; no shape");
    return;
  }
  ColliderShape circle;
  circle.kind = ColliderShape::Kind::Circle;
  circle.center = offset();
  circle.radius = radius_;
  out.push_back(std::move(circle));
}

} // namespace duskrun
