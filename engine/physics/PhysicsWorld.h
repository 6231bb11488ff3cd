/*
 * Joins the engine's collider and rigid body components to one b2World. Components report their
 * changes through the collider and body calls, as RigidBody does from its setters and activation
 * hooks, and a step is split into syncTransforms, step, writeBack and deliverContacts. Box2D
 * reports touches through the contact callbacks; ContactEvent describes a touch by collider ids,
 * while PairState keeps the standing of a pair between events. An id can be looked up later
 * through onlineById, where a stored pointer could have gone stale.
 */
#pragma once
// Private to engine/physics: the Box2D world behind the engine's physics types. No
// header outside engine/physics includes this one.
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/DebugShapes.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace duskrun {

class Collider;
class RigidBody;
class SceneObject;

// Copies the fields with no scaling, so one engine unit is one Box2D metre: (3, 4) is (3, 4) on
// both sides.
inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }

class PhysicsWorld final : public b2ContactListener, public b2ContactFilter {
public:
  explicit PhysicsWorld(PhysicsSettings settings);
  ~PhysicsWorld() override;
  // RigidBody::body_ points into this world's Box2D data, so a copy could not take the components
  // over.
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world of the live physics system, or null.
  static PhysicsWorld* current();

  const PhysicsSettings& settings() const { return settings_; }
  void applySettings(PhysicsSettings settings);
  Vec2 gravity() const { return fromB2(world_.GetGravity()); }
  // Box2D does not wake anything for this: a sleeping body feels the new gravity only once it is
  // awake again.
  void setGravity(Vec2 gravity) { world_.SetGravity(toB2(gravity)); }
  // Box2D asks ShouldCollide when a contact is created or flagged for filtering, not on every
  // step, so a new rule alone does not end a contact that already exists.
  void setLayersCollide(int a, int b, bool collide);

  // --- components -----------------------------------------------------------------
  void colliderActivated(Collider& collider);
  void colliderDeactivated(Collider& collider);
  void colliderDestroyed(Collider& collider);
  void colliderShapeChanged(Collider& collider);
  void colliderTriggerChanged(Collider& collider);
  void colliderMaterialChanged(Collider& collider);
  void bodyActivated(RigidBody& body);
  // Without exits: the body is being freed, not switched off.
  void bodyDeactivated(RigidBody& body, bool deliverExits = true);
  void bodyMassChanged(RigidBody& body);
  void bodySimulatedChanged(RigidBody& body);

  // --- the step --------------------------------------------------------------------
  void syncTransforms();
  void step(float seconds);
  void writeBack();
  void deliverContacts();

  // --- queries ---------------------------------------------------------------------
  Collider* overlapCircle(Vec2 center, float radius, LayerMask mask, bool triggers, std::vector<Collider*>* all);
  Collider* overlapBox(Vec2 center, Vec2 size, float degrees, LayerMask mask, bool triggers,
                       std::vector<Collider*>* all);
  Collider* overlapPoint(Vec2 point, LayerMask mask, bool triggers);
  RaycastHit raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask, bool triggers);
  void ignore(Collider& a, Collider& b, bool ignore);
  bool ignoring(const Collider& a, const Collider& b) const;
  bool overlapsPoint(const Collider& collider, Vec2 point) const;
  void bounds(const Collider& collider, Vec2& lower, Vec2& upper) const;

  void debugShapes(DebugShapes& out) const;
  int bodyCount() const { return static_cast<int>(bodies_.size()); }
  int colliderCount() const { return static_cast<int>(colliders_.size()); }
  int touchingPairCount() const;

  // --- Box2D callbacks -------------------------------------------------------------
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  // Runs inside b2World::Step while the world is locked, so bodies and fixtures must not be
  // created or destroyed from here.
  void BeginContact(b2Contact* contact) override;
  // Also arrives outside the step: destroying a fixture, or changing a body's type, ends its
  // touching contacts at once.
  void EndContact(b2Contact* contact) override;

private:
  struct ContactEvent {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    bool begin = false;
    int pointCount = 0;
    // A Box2D manifold has at most two points, so this fixed array is enough.
    b2Vec2 points[2]{};
    b2Vec2 normal{}; // from a to b
    b2Vec2 velocityA{};
    b2Vec2 velocityB{};
  };
  struct PairState {
    Collider* a = nullptr;
    Collider* b = nullptr;
    // A count and not a flag, because two colliders can touch through several fixtures at once,
    // for instance when a concave outline was split into triangles.
    int contacts = 0;
    bool trigger = false;
    bool delivered = false;
    bool enteredA = false;
    bool enteredB = false;
    bool dirty = false;
    std::uint32_t serial = 0;
    // What the enter reports, oriented from a to b.
    ContactEvent enter;
    ContactEvent exit;
  };

  // The smaller id goes into the high half, so both orders give the same key: ids 2 and 5 give (2
  // << 32) | 5 = 8589934597 either way. The id is widened first because shifting a 32-bit value by
  // 32 is undefined.
  static std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
  }

  RigidBody* bodyFor(const Collider& collider) const;
  b2Body* ensureBody(RigidBody& body);
  void attach(Collider& collider);
  void wakeTouching(Collider& collider);
  void detach(Collider& collider, bool deliverExits);
  void destroyFixtures(Collider& collider);
  void buildFixtures(Collider& collider);
  void applyMass(RigidBody& body);
  bool placementChanged(Collider& collider) const;
  void storePlacement(Collider& collider) const;
  SceneObject& frameOwner(const Collider& collider) const;
  void rehomeSubtree(RigidBody& body);

  void recordContact(b2Contact* contact, bool begin);
  // Ends every pair the collider is in; with exits when it was touching.
  void exitAllPairsOf(std::uint32_t id, bool deliverExits);
  void sendEnter(std::uint64_t key);
  void sendExit(const PairState& pair);
  void deliver(Collider& self, Collider& other, bool trigger, bool enter, const ContactEvent& data, bool selfIsA);

  bool exactOverlap(b2Fixture& fixture, const b2Shape& query, const b2Transform& queryTransform) const;
  Collider* overlapShape(const b2Shape& shape, const b2Transform& xf, LayerMask mask, bool triggers,
                         std::vector<Collider*>* all);
  bool passes(const b2Fixture& fixture, LayerMask mask, bool triggers) const;

  // Declared before world_, so it is initialised first and can be read while world_ is
  // constructed.
  PhysicsSettings settings_;
  b2World world_;
  std::vector<RigidBody*> bodies_;
  std::vector<RigidBody*> writeOrder_;
  std::vector<Collider*> colliders_;
  // Online colliders by id (ids only grow, one per collider ever made); a vector so
  // bringing a pooled collider back online allocates nothing.
  std::vector<Collider*> online_;
  // Ids past the end give null instead of reading outside the vector: with three slots, id 2 reads
  // the last one and id 3 gives null. Callers have to handle null.
  Collider* onlineById(std::uint32_t id) const { return id < online_.size() ? online_[id] : nullptr; }
  std::unordered_map<std::uint64_t, PairState> pairs_;
  std::unordered_set<std::uint64_t> ignored_;
  std::vector<ContactEvent> events_;
  std::vector<ContactEvent> processing_;
  std::vector<std::uint64_t> dirtyPairs_;
  std::uint32_t nextSerial_ = 0;
  bool delivering_ = false;
  // Reused for every fixture built, so attaching allocates nothing once warm.
  std::vector<b2Vec2> pointScratch_;
};

} // namespace duskrun
