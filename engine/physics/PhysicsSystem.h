#pragma once
// The physics system: one Box2D world per engine, stepped at the engine's fixed step
// (velocity / position iterations 8 / 3), with the layer list, layer matrix and
// gravity of content/physics/layers.json.
//
// Each step, in the engine's frame order:
//  1. beforePhysicsStep: bodies whose transform code moved (Transform::hasChanged)
//     are teleported there, keeping their velocity; colliders moved or scaled on their
//     body are rebuilt; layer changes are picked up. Then the flags are cleared.
//  2. physicsStep: the Box2D step. Contacts that begin and end are only recorded.
//  3. afterPhysicsStep: awake bodies write their pose to their transform (without
//     raising hasChanged), children before parents, so an object riding a moving
//     parent keeps its place on it; then the contacts are delivered.
//
// Contact delivery rules
//  - Which: a pair of colliders "touches" while at least one of their shapes'
//    contacts touches. When that starts, an enter is delivered; when it stops, an
//    exit. If either collider is a trigger, they are onTriggerEnter / onTriggerExit
//    (with the other collider), else onContactEnter / onContactExit (with a
//    Collision: the other collider, its object and body, contact points, the normal
//    pointing at the receiver, relative velocity).
//  - When: after the step, in the order the step found them; never during it. A pair
//    that started and stopped within one step delivers nothing. Rebuilding a shape
//    (size or scale change, body type change) keeps touching pairs touching: no
//    exit and enter for a box that merely grew.
//  - Whom: every component of the collider's own object, enabled or not, in
//    component order: first the object of the contact's first collider, then the
//    other. (Disabled components hear contacts too, so an enter is always matched by
//    its exit.) Components of parents and of the body's object are not called.
//  - Owed exits: disabling a collider, deactivating or destroying its object (or its
//    body's), turning a body's `simulated` off or switching its trigger flag delivers
//    at once, before the call returns, the exits of every pair it was touching, to
//    both sides. A side that never got the enter (the other side switched the pair
//    off while handling its own enter) gets no exit either.
//  - During delivery anything may happen: a handler may switch colliders off (their
//    exits come at once and their pending enters are dropped), move, reparent,
//    ignore collisions or destroy objects (deferred to the end of the frame, like
//    everything else). Ignoring a pair that touches ends it through the next step.
//  - Triggers and static colliders: Box2D only makes contacts where at least one
//    body is dynamic, so a static trigger meets dynamic bodies, never static or
//    kinematic ones. Colliders on the same body never meet.
#include "engine/core/EngineSystem.h"
#include "engine/core/SystemRegistry.h"
#include "engine/physics/DebugShapes.h"
#include "engine/physics/PhysicsSettings.h"

#include <memory>

namespace duskrun {

class PhysicsWorld;

class PhysicsSystem : public EngineSystem {
public:
  static constexpr int kPriority = 200;
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;

  // Loads content/physics/layers.json (layer names, matrix, gravity) and brings
  // online every collider and body already active in the engine's world.
  explicit PhysicsSystem(const SystemConfig& config = {});
  // Same, with settings given by the caller (tests).
  PhysicsSystem(const SystemConfig& config, PhysicsSettings settings);
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // The live system, or null.
  static PhysicsSystem* current();

  void beforePhysicsStep() override;
  void physicsStep(float stepSeconds) override;
  void afterPhysicsStep() override;

  const PhysicsSettings& settings() const;
  // Replaces the layer names, matrix and gravity; existing colliders are re-filtered.
  void applySettings(PhysicsSettings settings);

  // --physics-debug: outlines of every collider, refreshed by each call (empty while
  // the view is off).
  bool debugEnabled() const { return debugEnabled_; }
  void setDebugEnabled(bool enabled) { debugEnabled_ = enabled; }
  const DebugShapes& debugShapes();

  int bodyCount() const;
  int colliderCount() const;
  // Pairs of colliders touching right now (enters delivered, exits not yet).
  int touchingPairCount() const;

  PhysicsWorld& world() { return *world_; }

private:
  std::unique_ptr<PhysicsWorld> world_;
  DebugShapes debugShapes_;
  bool debugEnabled_ = false;
};

} // namespace duskrun
