/*
 * Builds a capsule out of simpler shapes: a rectangle with a circle at each end, or a single
 * circle when there is no straight part. The direction picks which side of the size is the length,
 * and a change to either setting goes through shapeChanged.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace duskrun {

// The constant is there for its initialiser, which registers the names during static
// initialisation.
[[maybe_unused]] static const bool capsuleDirectionNames = registerEnum<CapsuleDirection>(
    {{"Vertical", CapsuleDirection::Vertical}, {"Horizontal", CapsuleDirection::Horizontal}});

DUSKRUN_COMPONENT(CapsuleCollider) {
  type.base<Collider>();
  type.property("size", &CapsuleCollider::size, &CapsuleCollider::setSize)
      .property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
}

void CapsuleCollider::setSize(Vec2 size) {
  if (size == size_) return;
  size_ = size;
  shapeChanged();
}

void CapsuleCollider::setDirection(CapsuleDirection direction) {
  if (direction == direction_) return;
  direction_ = direction;
  shapeChanged();
}

void CapsuleCollider::describe(std::vector<ColliderShape>& out) const {
  if (!(size_.x > 0.0f && size_.y > 0.0f)) {
    logWarning("\"", object().path(), "\": CapsuleCollider size (", size_.x, ", ", size_.y,
               ") is not positive; no shape");
    return;
  }
  const bool vertical = direction_ == CapsuleDirection::Vertical;
  const float along = vertical ? size_.y : size_.x;
  const float across = vertical ? size_.x : size_.y;
  const Vec2 c = offset();
  const float radius = across * 0.5f;
  // Distance from the centre to each end circle's centre. A vertical size of (0.5, 1) gives radius
  // 0.25 and half 0.25, so each tip lies 0.5 from the centre and the whole is 1 long.
  const float half = (along - across) * 0.5f;
  ColliderShape end;
  end.kind = ColliderShape::Kind::Circle;
  end.radius = radius;
  // With no straight part the wider side sets the circle: a vertical size of (2, 1) becomes a
  // circle of radius 1.
  if (half <= 0.0f) {
    end.radius = std::max(along, across) * 0.5f;
    end.center = c;
    out.push_back(std::move(end));
    return;
  }
  // A box between two circles: the round ends carry every contact at the tips, so the
  // capsule slides over steps and seams instead of catching a corner.
  const Vec2 axis = vertical ? Vec2{0.0f, half} : Vec2{half, 0.0f};
  const Vec2 side = vertical ? Vec2{radius, 0.0f} : Vec2{0.0f, radius};
  ColliderShape middle;
  middle.kind = ColliderShape::Kind::Polygon;
  middle.points = {c - axis - side, c - axis + side, c + axis + side, c + axis - side};
  out.push_back(std::move(middle));
  end.center = c - axis;
  // Copied rather than moved, because the same shape is used again for the other end.
  out.push_back(end);
  end.center = c + axis;
  out.push_back(std::move(end));
}

} // namespace duskrun
