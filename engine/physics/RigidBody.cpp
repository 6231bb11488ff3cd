/*
 * Keeps a body's settings in its own fields and passes them on to the Box2D body while there is
 * one. Without a body, setters only store the value, forces are dropped, and the pose is read from
 * the transform. Changes that affect mass or membership in the simulation also go through
 * PhysicsWorld, which may be null and is checked each time. Angles are degrees here and radians in
 * Box2D, so they are converted on the way in and out.
 */
#include "engine/physics/RigidBody.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"

#include <cmath>

namespace duskrun {

[[maybe_unused]] static const bool bodyTypeNames = registerEnum<BodyType>(
    {{"Dynamic", BodyType::Dynamic}, {"Kinematic", BodyType::Kinematic}, {"Static", BodyType::Static}});
[[maybe_unused]] static const bool forceModeNames =
    registerEnum<ForceMode>({{"Force", ForceMode::Force}, {"Impulse", ForceMode::Impulse}});

// Each property is bound to its getter and setter, not to the field, so the checks in setters such
// as setMass apply here too.
DUSKRUN_COMPONENT(RigidBody) {
  type.property("bodyType", &RigidBody::bodyType, &RigidBody::setBodyType)
      .property("mass", &RigidBody::mass, &RigidBody::setMass)
      .property("gravityScale", &RigidBody::gravityScale, &RigidBody::setGravityScale)
      .property("linearDrag", &RigidBody::linearDrag, &RigidBody::setLinearDrag)
      .property("angularDrag", &RigidBody::angularDrag, &RigidBody::setAngularDrag)
      .property("fixedRotation", &RigidBody::fixedRotation, &RigidBody::setFixedRotation)
      .property("simulated", &RigidBody::simulated, &RigidBody::setSimulated)
      .property("continuous", &RigidBody::continuous, &RigidBody::setContinuous)
      .property("velocity", &RigidBody::velocity, &RigidBody::setVelocity)
      .property("angularVelocity", &RigidBody::angularVelocity, &RigidBody::setAngularVelocity)
      .operation("WakeUp", &RigidBody::wakeUp)
      .operation("Sleep", &RigidBody::sleep);
}

namespace {
// Dynamic leaves the switch and shares the final return, so a value outside the enum also becomes
// a dynamic body.
b2BodyType toB2(BodyType type) {
  switch (type) {
  case BodyType::Kinematic:
    return b2_kinematicBody;
  case BodyType::Static:
    return b2_staticBody;
  case BodyType::Dynamic:
    break;
  }
  return b2_dynamicBody;
}
// Guards what is handed to Box2D: one NaN in a velocity or force would spread into the body's
// position on the next step.
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
} // namespace

RigidBody::RigidBody() = default;

// Passes false so that no exits are delivered for an object that is halfway through destruction;
// onDeactivated uses the default and does deliver them.
RigidBody::~RigidBody() {
  if (body_)
    if (PhysicsWorld* world = PhysicsWorld::current()) world->bodyDeactivated(*this, false);
}

void RigidBody::setBodyType(BodyType type) {
  if (type == bodyType_) return;
  bodyType_ = type;
  if (body_) {
    // SetType makes Box2D recompute the mass from the fixtures, so the world is told about the
    // mass afterwards, not before.
    body_->SetType(toB2(type));
    if (PhysicsWorld* world = PhysicsWorld::current()) world->bodyMassChanged(*this);
  }
}

void RigidBody::setMass(float mass) {
  // Written as a negated comparison so that NaN is refused along with zero and negatives. After
  // setMass(0) on a new body the mass is still 1.
  if (!(mass > 0.0f) || !std::isfinite(mass)) {
    logWarning("RigidBody mass ", mass, " must be positive; keeping ", mass_);
    return;
  }
  mass_ = mass;
  if (body_)
    if (PhysicsWorld* world = PhysicsWorld::current()) world->bodyMassChanged(*this);
}

void RigidBody::setGravityScale(float scale) {
  gravityScale_ = scale;
  if (body_) body_->SetGravityScale(scale);
}

void RigidBody::setLinearDrag(float drag) {
  linearDrag_ = drag;
  // Box2D divides the velocity by 1 + step * drag: with drag 0.5 and a step of 0.02 s, a speed of
  // 10 drops to about 9.9.
  if (body_) body_->SetLinearDamping(drag);
}

void RigidBody::setAngularDrag(float drag) {
  angularDrag_ = drag;
  if (body_) body_->SetAngularDamping(drag);
}

void RigidBody::setFixedRotation(bool fixed) {
  fixedRotation_ = fixed;
  if (body_) {
    // Like SetType, a change here resets the mass data, and it also stops any spin, so
    // bodyMassChanged has to follow.
    body_->SetFixedRotation(fixed);
    if (PhysicsWorld* world = PhysicsWorld::current()) world->bodyMassChanged(*this);
  }
}

void RigidBody::setSimulated(bool simulated) {
  // Repeating the current value must not make the world take the body out or put it back again.
  if (simulated == simulated_) return;
  simulated_ = simulated;
  if (body_)
    if (PhysicsWorld* world = PhysicsWorld::current()) world->bodySimulatedChanged(*this);
}

void RigidBody::setContinuous(bool continuous) {
  continuous_ = continuous;
  if (body_) body_->SetBullet(continuous);
}

// The step changes the velocity inside Box2D, so velocity_ holds the last value set and counts
// only while there is no body.
Vec2 RigidBody::velocity() const { return body_ ? fromB2(body_->GetLinearVelocity()) : velocity_; }

void RigidBody::setVelocity(Vec2 velocity) {
  if (!finite(velocity)) return logWarning("RigidBody: ignoring a velocity that is not finite");
  velocity_ = velocity;
  if (body_) {
    body_->SetLinearVelocity(toB2(velocity));
    // A zero velocity leaves a sleeping body asleep.
    if (velocity.x != 0.0f || velocity.y != 0.0f) body_->SetAwake(true);
  }
}

float RigidBody::angularVelocity() const { return body_ ? body_->GetAngularVelocity() * kRadToDeg : angularVelocity_; }

void RigidBody::setAngularVelocity(float degreesPerSecond) {
  if (!std::isfinite(degreesPerSecond)) return;
  angularVelocity_ = degreesPerSecond;
  if (body_) body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void RigidBody::addForce(Vec2 force, ForceMode mode) {
  // Nothing is stored for later: a force given before the body exists is lost.
  if (!body_ || !finite(force)) return;
  // An impulse of 6 on a mass of 2 changes the velocity by 3 at once; a force of 6 adds 3 per
  // second while it is applied. The last argument wakes a sleeping body, which would otherwise
  // ignore the push.
  if (mode == ForceMode::Impulse)
    body_->ApplyLinearImpulseToCenter(toB2(force), true);
  else
    body_->ApplyForceToCenter(toB2(force), true);
}

// Away from the centre of mass the push also turns the body, unless its rotation is fixed.
void RigidBody::addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode mode) {
  if (!body_ || !finite(force) || !finite(worldPoint)) return;
  if (mode == ForceMode::Impulse)
    body_->ApplyLinearImpulse(toB2(force), toB2(worldPoint), true);
  else
    body_->ApplyForce(toB2(force), toB2(worldPoint), true);
}

void RigidBody::addTorque(float torque, ForceMode mode) {
  if (!body_ || !std::isfinite(torque)) return;
  if (mode == ForceMode::Impulse)
    body_->ApplyAngularImpulse(torque, true);
  else
    body_->ApplyTorque(torque, true);
}

Vec2 RigidBody::position() const { return body_ ? fromB2(body_->GetPosition()) : transform().position(); }

// Box2D does not wrap its angle, so a body that has turned twice reports 720 degrees, not 0.
float RigidBody::rotation() const { return body_ ? body_->GetAngle() * kRadToDeg : transform().rotation(); }

bool RigidBody::isAwake() const { return body_ && body_->IsAwake(); }

void RigidBody::wakeUp() {
  if (body_) body_->SetAwake(true);
}

void RigidBody::sleep() {
  // Box2D clears the velocities and pending forces of a body put to sleep, so waking it does not
  // resume its motion.
  if (body_) body_->SetAwake(false);
}

void RigidBody::onActivated() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->bodyActivated(*this);
}

void RigidBody::onDeactivated() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->bodyDeactivated(*this);
}

} // namespace duskrun
