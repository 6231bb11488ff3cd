/*
 * Turns stored points and end ghosts into one ColliderShape. The setters save a field and call
 * shapeChanged; describe reads the fields back when a description is wanted, adding the offset to
 * each point and ghost. One-sided lines become a Chain with its ghosts, two-sided ones a Segments
 * list in which the ghosts play no part.
 */
#include "engine/physics/EdgeChainCollider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace duskrun {

DUSKRUN_COMPONENT(EdgeChainCollider) {
  type.base<Collider>();
  type.property("points", &EdgeChainCollider::points, &EdgeChainCollider::setPoints)
      .property("loop", &EdgeChainCollider::loop, &EdgeChainCollider::setLoop)
      .property("oneSided", &EdgeChainCollider::oneSided, &EdgeChainCollider::setOneSided)
      .property("previousGhost", &EdgeChainCollider::previousGhost, &EdgeChainCollider::setPreviousGhost)
      .property("nextGhost", &EdgeChainCollider::nextGhost, &EdgeChainCollider::setNextGhost);
}

void EdgeChainCollider::setPoints(const std::vector<Vec2>& points) {
  points_ = points;
  shapeChanged();
}

void EdgeChainCollider::setLoop(bool loop) {
  if (loop == loop_) return;
  loop_ = loop;
  shapeChanged();
}

void EdgeChainCollider::setOneSided(bool oneSided) {
  if (oneSided == oneSided_) return;
  oneSided_ = oneSided;
  shapeChanged();
}

void EdgeChainCollider::setPreviousGhost(std::optional<Vec2> point) {
  previousGhost_ = point;
  shapeChanged();
}

void EdgeChainCollider::setNextGhost(std::optional<Vec2> point) {
  nextGhost_ = point;
  shapeChanged();
}

void EdgeChainCollider::describe(std::vector<ColliderShape>& out) const {
  // Added by code and not given its points yet: nothing to say.
  if (points_.empty()) return;
  // Two points make a line, but a loop needs three to go round anything. Returning with nothing
  // added to the list means no shape.
  if (points_.size() < 2 || (loop_ && points_.size() < 3)) {
    logWarning("\"", object().path(), "\": EdgeChainCollider needs at least ", loop_ ? 3 : 2, " points; no shape");
    return;
  }
  ColliderShape shape;
  const Vec2 c = offset();
  // Segments store both ends of each piece: 4 points give 3 pieces (6 entries) open or 4 pieces (8
  // entries) looped, so twice the count is enough.
  shape.points.reserve(points_.size() * (oneSided_ ? 1 : 2));
  if (oneSided_) {
    shape.kind = ColliderShape::Kind::Chain;
    for (Vec2 p : points_) shape.points.push_back(p + c);
    shape.loop = loop_;
    if (previousGhost_) shape.previousGhost = *previousGhost_ + c;
    if (nextGhost_) shape.nextGhost = *nextGhost_ + c;
  } else {
    shape.kind = ColliderShape::Kind::Segments;
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
      shape.points.push_back(points_[i] + c);
      shape.points.push_back(points_[i + 1] + c);
    }
    // The closing piece runs from the last point to the first, in the same direction as the rest.
    if (loop_) {
      shape.points.push_back(points_.back() + c);
      shape.points.push_back(points_.front() + c);
    }
  }
  out.push_back(std::move(shape));
}

} // namespace duskrun
