/*
 * Connects the engine's step callbacks to a PhysicsWorld it owns. Creation applies the layer
 * names, builds the world and brings in whatever is already active; after that each step runs
 * sync, simulation, then write-back and contact delivery. The remaining calls forward to the
 * world.
 */
#include "engine/physics/PhysicsSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace duskrun {

DUSKRUN_SYSTEM(PhysicsSystem, PhysicsSystem::kPriority) { return std::make_unique<PhysicsSystem>(config); }

namespace {
PhysicsSystem* currentSystem = nullptr;
} // namespace

PhysicsSystem::PhysicsSystem(const SystemConfig& config) : PhysicsSystem(config, PhysicsSettings::fromContent()) {}

PhysicsSystem::PhysicsSystem(const SystemConfig& config, PhysicsSettings settings) {
  // Done before the move below, which leaves the settings' names unusable.
  settings.applyLayerNames();
  world_ = std::make_unique<PhysicsWorld>(std::move(settings));
  debugEnabled_ = config.flag("physics-debug");
  currentSystem = this;
  if (!Engine::exists()) return;
  // Whatever is already active joins now: bodies first so colliders find them.
  const auto objects = Engine::current().world().allObjects();
  for (SceneObject* object : objects)
    if (object->activeInHierarchy())
      for (RigidBody* rb : object->getComponents<RigidBody>())
        if (rb->isActiveAndEnabled()) world_->bodyActivated(*rb);
  // A second pass, so that every body exists before colliders look for theirs.
  for (SceneObject* object : objects)
    if (object->activeInHierarchy())
      for (Collider* c : object->getComponents<Collider>())
        if (c->isActiveAndEnabled()) world_->colliderActivated(*c);
}

PhysicsSystem::~PhysicsSystem() {
  world_.reset();
  // A newer system may have taken the slot; then it stays current.
  if (currentSystem == this) currentSystem = nullptr;
}

PhysicsSystem* PhysicsSystem::current() { return currentSystem; }

void PhysicsSystem::beforePhysicsStep() { world_->syncTransforms(); }

void PhysicsSystem::physicsStep(float stepSeconds) {
  // A zero or negative step leaves the simulation where it is.
  if (stepSeconds > 0.0f) world_->step(stepSeconds);
}

void PhysicsSystem::afterPhysicsStep() {
  // Poses go out first, so contact handlers read transforms from after this step.
  world_->writeBack();
  world_->deliverContacts();
}

const PhysicsSettings& PhysicsSystem::settings() const { return world_->settings(); }

void PhysicsSystem::applySettings(PhysicsSettings settings) {
  settings.applyLayerNames();
  world_->applySettings(std::move(settings));
}

const DebugShapes& PhysicsSystem::debugShapes() {
  if (debugEnabled_)
    world_->debugShapes(debugShapes_);
  else
    debugShapes_.clear();
  return debugShapes_;
}

int PhysicsSystem::bodyCount() const { return world_->bodyCount(); }
int PhysicsSystem::colliderCount() const { return world_->colliderCount(); }
int PhysicsSystem::touchingPairCount() const { return world_->touchingPairCount(); }

} // namespace duskrun
