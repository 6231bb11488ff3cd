#pragma once
// Base of every collider. A collider belongs to the nearest RigidBody on its object
// or an ancestor (enabled, active); without one it is static. Its layer is its
// object's layer; the layer matrix (content/physics/layers.json) and
// Physics::ignoreCollision decide what it touches. It takes part in physics while it
// is enabled and its object is active: switching it off delivers the exits it owes
// (see PhysicsSystem.h for the delivery rules).
//
// Shapes are described in the object's own space (so they follow its position,
// rotation and scale, mirroring included) and rebuilt when a field changes.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Collision.h"

#include <cstdint>
#include <optional>
#include <vector>

class b2Body;
class b2Fixture;

namespace duskrun {

class RigidBody;
class PhysicsWorld;

// One piece of a collider's shape, in its object's space.
struct ColliderShape {
  enum class Kind { Circle, Polygon, Chain, Segments };
  Kind kind = Kind::Polygon;
  // Circle.
  Vec2 center{};
  float radius = 0.0f;
  // Polygon: the outline (any simple polygon; concave ones are split). Chain: the
  // surface, open side on the left of its direction. Segments: pairs of points,
  // each a two-sided edge.
  std::vector<Vec2> points;
  bool loop = false;
  std::optional<Vec2> previousGhost;
  std::optional<Vec2> nextGhost;
};

class Collider : public Component {
public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool trigger);
  Vec2 offset() const { return offset_; }
  void setOffset(Vec2 offset);
  float friction() const { return friction_; }
  void setFriction(float friction);
  float bounciness() const { return bounciness_; }
  void setBounciness(float bounciness);

  int layer() const;
  // The body it moves with, or null when static.
  RigidBody* attachedRigidBody() const { return rigidBody_; }
  // In the physics world right now (enabled, active, and a physics system exists).
  bool isOnline() const { return online_; }
  // Stable for the collider's life; orders deliveries and query results.
  std::uint32_t id() const { return id_; }

  // Whether a world point is inside (false while offline).
  bool overlapPoint(Vec2 worldPoint) const;
  // Smallest world box around the collider (offline: empty at its position).
  void bounds(Vec2& lower, Vec2& upper) const;

  void onActivated() final;
  void onDeactivated() final;
  void onDestroyed() final;

  // Its shape in its object's space; an empty list (after a log line) when the
  // fields describe nothing usable.
  virtual void describe(std::vector<ColliderShape>& out) const = 0;
  // Rewrites an earlier description in place when the shape's kind allows it (a box
  // resized on every pooled activation); false: describe it anew.
  virtual bool redescribe(std::vector<ColliderShape>& shapes) const {
    (void)shapes;
    return false;
  }

protected:
  // Subclasses call this when a field that shapes the collider changes.
  void shapeChanged();

private:
  friend class PhysicsWorld;

  std::uint32_t id_ = 0;
  // The last description of the shape, kept until a field changes it, so a pooled
  // collider coming back online builds its fixtures without describing it again.
  std::vector<ColliderShape> shapes_;
  bool shapesValid_ = false;
  bool isTrigger_ = false;
  Vec2 offset_{};
  float friction_ = 0.4f;
  float bounciness_ = 0.0f;

  // Physics world state, kept by PhysicsWorld.
  bool online_ = false;
  bool ownsBody_ = false;
  int cachedLayer_ = 0;
  size_t index_ = 0;
  RigidBody* rigidBody_ = nullptr;
  b2Body* body_ = nullptr;
  std::vector<b2Fixture*> fixtures_;
  // The local values of the objects between it and its body, to see when its
  // placement on the body changed.
  std::vector<float> placement_;
};

} // namespace duskrun
