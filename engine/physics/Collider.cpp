/*
 * Holds the settings that collider kinds share and passes changes on to the current physics world.
 * A setter ignores an equal value; otherwise it stores the new one and, while the collider is
 * online, tells the world whether trigger, material or shape changed. Activation, deactivation and
 * destruction are forwarded as well. Each of these paths checks for a world first, since current
 * may return null.
 */
#include "engine/physics/Collider.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace duskrun {

DUSKRUN_COMPONENT(Collider) {
  type.property("isTrigger", &Collider::isTrigger, &Collider::setTrigger)
      .property("offset", &Collider::offset, &Collider::setOffset)
      .property("friction", &Collider::friction, &Collider::setFriction)
      .property("bounciness", &Collider::bounciness, &Collider::setBounciness);
}

namespace {
// Creation order: the tie-breaker for deliveries and query results.
std::uint32_t nextColliderId = 1;
} // namespace

// Ids rise in order of construction, and a destroyed collider's id is not handed back.
Collider::Collider() : id_(nextColliderId++) {}

Collider::~Collider() {
  // Normally taken offline by onDeactivated; this covers a world torn down around it.
  if (online_)
    if (PhysicsWorld* world = PhysicsWorld::current()) world->colliderDestroyed(*this);
}

int Collider::layer() const { return object().layer(); }

void Collider::setTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  if (online_)
    if (PhysicsWorld* world = PhysicsWorld::current()) world->colliderTriggerChanged(*this);
}

void Collider::setOffset(Vec2 offset) {
  if (offset == offset_) return;
  offset_ = offset;
  shapeChanged();
}

void Collider::setFriction(float friction) {
  if (friction == friction_) return;
  friction_ = friction;
  if (online_)
    if (PhysicsWorld* world = PhysicsWorld::current()) world->colliderMaterialChanged(*this);
}

void Collider::setBounciness(float bounciness) {
  if (bounciness == bounciness_) return;
  bounciness_ = bounciness;
  if (online_)
    if (PhysicsWorld* world = PhysicsWorld::current()) world->colliderMaterialChanged(*this);
}

// The flag is cleared even while offline, when the world is not told of the change.
void Collider::shapeChanged() {
  shapesValid_ = false;
  if (online_)
    if (PhysicsWorld* world = PhysicsWorld::current()) world->colliderShapeChanged(*this);
}

bool Collider::overlapPoint(Vec2 worldPoint) const {
  PhysicsWorld* world = PhysicsWorld::current();
  return online_ && world && world->overlapsPoint(*this, worldPoint);
}

// Without a world, or while offline, both corners collapse to the object's position. That is a box
// of zero size which leaves out the offset.
void Collider::bounds(Vec2& lower, Vec2& upper) const {
  PhysicsWorld* world = PhysicsWorld::current();
  if (online_ && world) return world->bounds(*this, lower, upper);
  lower = upper = transform().position();
}

void Collider::onActivated() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->colliderActivated(*this);
}

void Collider::onDeactivated() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->colliderDeactivated(*this);
}

void Collider::onDestroyed() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->colliderDestroyed(*this);
}

} // namespace duskrun
