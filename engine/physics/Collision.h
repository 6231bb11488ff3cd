#pragma once
// What a solid contact tells each of the two objects: seen from the receiving side.
#include "engine/core/Math.h"

#include <array>

namespace duskrun {

class Collider;
class RigidBody;
class SceneObject;

struct Collision {
  // The other side.
  Collider* collider = nullptr;
  SceneObject* object = nullptr;
  // The other collider's body; null for a static collider.
  RigidBody* rigidBody = nullptr;
  // The receiving side's own collider (an object may carry several).
  Collider* ownCollider = nullptr;

  // World points where the shapes touch (none on exit).
  std::array<Vec2, 2> points{};
  int pointCount = 0;
  // Unit normal pointing from the other collider towards the receiving one: a hero
  // standing on ground gets (0, 1).
  Vec2 normal{};
  // The receiving body's velocity minus the other's, when the contact began or ended.
  Vec2 relativeVelocity{};
};

} // namespace duskrun
