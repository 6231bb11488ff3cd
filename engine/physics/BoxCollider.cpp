/*
 * Describes an upright rectangle from a size and the collider's offset. describe appends a new
 * polygon, while redescribe rewrites the corners of an existing four-point one and returns false
 * when the shapes or the size do not allow it. Both list the corners counter-clockwise from the
 * lower left, so each point keeps its place.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace duskrun {

DUSKRUN_COMPONENT(BoxCollider) {
  type.base<Collider>();
  type.property("size", &BoxCollider::size, &BoxCollider::setSize);
}

void BoxCollider::setSize(Vec2 size) {
  if (size == size_) return;
  size_ = size;
  shapeChanged();
}

bool BoxCollider::redescribe(std::vector<ColliderShape>& shapes) const {
  if (shapes.size() != 1 || shapes[0].kind != ColliderShape::Kind::Polygon || shapes[0].points.size() != 4) return false;
  if (!(size_.x > 0.0f && size_.y > 0.0f)) return false;
  const Vec2 h = size_ * 0.5f;
  const Vec2 c = offset();
  auto& p = shapes[0].points;
  p[0] = {c.x - h.x, c.y - h.y};
  p[1] = {c.x + h.x, c.y - h.y};
  p[2] = {c.x + h.x, c.y + h.y};
  p[3] = {c.x - h.x, c.y + h.y};
  return true;
}

void BoxCollider::describe(std::vector<ColliderShape>& out) const {
  // The negated test also refuses a NaN size, which "<= 0" would let through.
  if (!(size_.x > 0.0f && size_.y > 0.0f)) {
    logWarning("\"", object().path(), "\": BoxCollider size (", size_.x, ", ", size_.y, ") is not positive; no shape");
    return;
  }
  // A size of (2, 1) at offset (0, 0) spans (-1, -0.5) to (1, 0.5).
  const Vec2 h = size_ * 0.5f;
  const Vec2 c = offset();
  ColliderShape box;
  box.kind = ColliderShape::Kind::Polygon;
  box.points = {{c.x - h.x, c.y - h.y}, {c.x + h.x, c.y - h.y}, {c.x + h.x, c.y + h.y}, {c.x - h.x, c.y + h.y}};
  out.push_back(std::move(box));
}

} // namespace duskrun
