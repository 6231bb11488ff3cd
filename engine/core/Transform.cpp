/*
 * Stores placement relative to the parent and works out world values on request by recursing up
 * the parent chain, with no cached matrix. World setters convert to local values and go through
 * the local setters, which flag the whole subtree as changed. Reparenting can recompute the local
 * values so that the object stays where it was.
 */
#include "engine/core/Transform.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>

namespace duskrun {

void Transform::markChanged() {
  hasChanged_ = true;
  for (Transform* c : children_) c->markChanged();
}

void Transform::setLocalPosition(Vec2 p) {
  localPosition_ = p;
  markChanged();
}
void Transform::setLocalRotation(float degrees) {
  localRotation_ = degrees;
  markChanged();
}
void Transform::setLocalScale(Vec2 s) {
  localScale_ = s;
  markChanged();
}
void Transform::setLocalDepth(float z) {
  localDepth_ = z;
  markChanged();
}

Vec2 Transform::transformPoint(Vec2 local) const {
  // Scale, then rotate, then move. With scale (2, 1), rotation 90 and position (5, 0), the point
  // (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
  Vec2 p = localPosition_ + rotate(Vec2::scale(localScale_, local), localRotation_);
  return parent_ ? parent_->transformPoint(p) : p;
}

Vec2 Transform::transformDirection(Vec2 local) const {
  Vec2 d = rotate(Vec2::scale(localScale_, local), localRotation_);
  return parent_ ? parent_->transformDirection(d) : d;
}

Vec2 Transform::inverseTransformPoint(Vec2 world) const {
  Vec2 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
  // Undoes the steps of transformPoint in reverse order. An axis with zero scale cannot be undone
  // and yields 0 instead of dividing by zero.
  Vec2 unrotated = rotate(inParent - localPosition_, -localRotation_);
  return {localScale_.x != 0.0f ? unrotated.x / localScale_.x : 0.0f,
          localScale_.y != 0.0f ? unrotated.y / localScale_.y : 0.0f};
}

Vec2 Transform::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }

void Transform::setPosition(Vec2 worldPosition) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(worldPosition) : worldPosition);
}

float Transform::rotation() const {
  if (!parent_) return localRotation_;
  // A mirrored parent turns its children the other way.
  Vec2 s = parent_->lossyScale();
  // Mirrored on one axis only: a parent at 30 degrees with scale (-1, 1) and a local 20 gives 30 -
  // 20 = 10. Mirroring both axes cancels out.
  float sign = (s.x * s.y < 0.0f) ? -1.0f : 1.0f;
  return parent_->rotation() + sign * localRotation_;
}

void Transform::setRotation(float worldDegrees) {
  if (!parent_) return setLocalRotation(worldDegrees);
  Vec2 s = parent_->lossyScale();
  float sign = (s.x * s.y < 0.0f) ? -1.0f : 1.0f;
  // The sign is its own inverse, so this undoes rotation(): for world 10 under that parent, -(10 -
  // 30) = 20.
  setLocalRotation(sign * (worldDegrees - parent_->rotation()));
}

Vec2 Transform::lossyScale() const { return parent_ ? Vec2::scale(parent_->lossyScale(), localScale_) : localScale_; }

float Transform::depth() const { return parent_ ? parent_->depth() + localDepth_ : localDepth_; }

void Transform::setDepth(float worldZ) { setLocalDepth(parent_ ? worldZ - parent_->depth() : worldZ); }

void Transform::setPositionAndRotationFromSimulation(Vec2 worldPosition, float worldDegrees) {
  // Only this transform's own flag is restored, so children stay marked as moved, and a change
  // already pending here is not lost.
  bool was = hasChanged_;
  setPosition(worldPosition);
  setRotation(worldDegrees);
  hasChanged_ = was;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  for (Transform* p = newParent; p; p = p->parent_)
    if (p == this) return; // never under its own child
  // World values must be read before the relink, since they depend on the old parent.
  Vec2 worldPos = position();
  float worldRot = rotation();
  Vec2 worldScale = lossyScale();
  float worldDepth = depth();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  owner_.world().rootsChanged(owner_, parent_ == nullptr);
  if (worldPositionStays) {
    // World scale 3 under a parent scale of 2 becomes local 1.5. A zero parent scale cannot be
    // divided out, so the world scale is used as it is.
    Vec2 parentScale = parent_ ? parent_->lossyScale() : Vec2{1, 1};
    localScale_ = {parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                   parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y};
    localPosition_ = parent_ ? parent_->inverseTransformPoint(worldPos) : worldPos;
    localDepth_ = parent_ ? worldDepth - parent_->depth() : worldDepth;
    setRotation(worldRot);
  }
  // Needed even when the local values are kept, because the new parent shifts the world placement.
  markChanged();
  owner_.world().hierarchyActivationChanged(owner_);
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

} // namespace duskrun
