/*
 * Static front through which game code reaches the physics world. Each call looks up the current
 * PhysicsWorld and forwards to it, so nothing is stored here and a world that comes or goes is
 * noticed at the next call. Without a world the getters and queries return null, zero, false or an
 * empty hit, and the setters do nothing.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace duskrun {

Collider* Physics::overlapCircle(Vec2 center, float radius, LayerMask mask, bool includeTriggers) {
  PhysicsWorld* world = PhysicsWorld::current();
  // The null list asks the world for the first qualifying collider only; the variant below passes
  // a list to collect them all.
  return world ? world->overlapCircle(center, radius, mask, includeTriggers, nullptr) : nullptr;
}

int Physics::overlapCircleAll(Vec2 center, float radius, std::vector<Collider*>& out, LayerMask mask,
                              bool includeTriggers) {
  // Emptied here because there may be no world to do it; otherwise the count returned below would
  // include results left from an earlier call.
  out.clear();
  if (PhysicsWorld* world = PhysicsWorld::current()) world->overlapCircle(center, radius, mask, includeTriggers, &out);
  return static_cast<int>(out.size());
}

std::vector<Collider*> Physics::overlapCircleAll(Vec2 center, float radius, LayerMask mask, bool includeTriggers) {
  std::vector<Collider*> out;
  overlapCircleAll(center, radius, out, mask, includeTriggers);
  return out;
}

Collider* Physics::overlapBox(Vec2 center, Vec2 size, float angleDegrees, LayerMask mask, bool includeTriggers) {
  PhysicsWorld* world = PhysicsWorld::current();
  return world ? world->overlapBox(center, size, angleDegrees, mask, includeTriggers, nullptr) : nullptr;
}

int Physics::overlapBoxAll(Vec2 center, Vec2 size, float angleDegrees, std::vector<Collider*>& out, LayerMask mask,
                           bool includeTriggers) {
  out.clear();
  // The box's return value is dropped: with a list given, the results are in the list.
  if (PhysicsWorld* world = PhysicsWorld::current())
    world->overlapBox(center, size, angleDegrees, mask, includeTriggers, &out);
  return static_cast<int>(out.size());
}

Collider* Physics::overlapPoint(Vec2 point, LayerMask mask, bool includeTriggers) {
  PhysicsWorld* world = PhysicsWorld::current();
  return world ? world->overlapPoint(point, mask, includeTriggers) : nullptr;
}

RaycastHit Physics::raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask, bool includeTriggers) {
  PhysicsWorld* world = PhysicsWorld::current();
  return world ? world->raycast(origin, direction, distance, mask, includeTriggers) : RaycastHit{};
}

void Physics::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->ignore(a, b, ignore);
}

bool Physics::isIgnoringCollision(const Collider& a, const Collider& b) {
  PhysicsWorld* world = PhysicsWorld::current();
  return world && world->ignoring(a, b);
}

bool Physics::layersCollide(int a, int b) {
  PhysicsWorld* world = PhysicsWorld::current();
  // Without a world every pair of layers reads as not colliding, although a fresh PhysicsSettings
  // lets them all touch.
  return world && world->settings().layersCollide(a, b);
}

void Physics::setLayersCollide(int a, int b, bool collide) {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->setLayersCollide(a, b, collide);
}

Vec2 Physics::gravity() {
  PhysicsWorld* world = PhysicsWorld::current();
  return world ? world->gravity() : Vec2{};
}

void Physics::setGravity(Vec2 gravity) {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->setGravity(gravity);
}

void Physics::syncTransforms() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->syncTransforms();
}

} // namespace duskrun
