#pragma once
// A simulated body: the colliders on its object and below it (down to the next
// RigidBody) move with it. Dynamic bodies fall and are pushed; kinematic ones move
// only by their velocity; static ones never move by themselves. Every value may be
// set before the body exists (templates) and is applied when it comes online.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

class b2Body;

namespace duskrun {

class Collider;
class PhysicsWorld;

enum class BodyType { Dynamic, Kinematic, Static };
// Force: applied over the next step (newtons). Impulse: an instant change of
// momentum (velocity changes by impulse / mass at once).
enum class ForceMode { Force, Impulse };

class RigidBody : public Component {
public:
  RigidBody();
  ~RigidBody() override;

  BodyType bodyType() const { return bodyType_; }
  void setBodyType(BodyType type);
  // The body's whole mass, whatever its colliders' sizes.
  float mass() const { return mass_; }
  void setMass(float mass);
  float gravityScale() const { return gravityScale_; }
  void setGravityScale(float scale);
  float linearDrag() const { return linearDrag_; }
  void setLinearDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag);
  bool fixedRotation() const { return fixedRotation_; }
  void setFixedRotation(bool fixed);
  // Off: the body and its colliders leave the simulation (exits are delivered) but
  // keep their settings.
  bool simulated() const { return simulated_; }
  void setSimulated(bool simulated);
  // Continuous collision against other moving bodies, for fast small things.
  bool continuous() const { return continuous_; }
  void setContinuous(bool continuous);

  Vec2 velocity() const;
  void setVelocity(Vec2 velocity);
  // Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void setAngularVelocity(float degreesPerSecond);

  void addForce(Vec2 force, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode mode = ForceMode::Force);
  void addTorque(float torque, ForceMode mode = ForceMode::Force);

  // The simulated pose (the transform follows it after every step).
  Vec2 position() const;
  float rotation() const;

  bool isAwake() const;
  void wakeUp();
  void sleep();

  void onActivated() final;
  void onDeactivated() final;

private:
  friend class PhysicsWorld;

  BodyType bodyType_ = BodyType::Dynamic;
  float mass_ = 1.0f;
  float gravityScale_ = 1.0f;
  float linearDrag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool fixedRotation_ = false;
  bool simulated_ = true;
  bool continuous_ = false;
  Vec2 velocity_{};
  float angularVelocity_ = 0.0f;

  // Physics world state, kept by PhysicsWorld.
  b2Body* body_ = nullptr;
  size_t index_ = 0;
  int depth_ = 0;
  std::vector<Collider*> colliders_;
};

} // namespace duskrun
