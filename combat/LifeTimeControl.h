#pragma once
// A limited life and an optional simple motion for a reused object: straight flight
// along one of its own axes, homing on a locked enemy, or being drawn to the hero.
// Every hitbox is one (projectiles are hitboxes with a speed); the riding stage's
// background movers use it alone. Deactivation resets the life; activation starts
// it again.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace duskrun {

class Collider;

enum class MovingDirection { Vertical = 0, Horizontal = 1 };

class LifeTimeControl : public Component {
public:
  MovingDirection movingDirection = MovingDirection::Vertical;
  // The template's life, kept to reset `lifetime` after an overridden activation.
  float defaultlifetime = 0.0f;
  float lifetime = 0.0f;
  int dir = 1;
  float speed = 0.0f;
  // Degrees per second while homing.
  float rotatespeed = 0.0f;
  bool hasparent = true;
  bool megnatize = false;
  bool locktarget = false;
  bool isinifinity = false;
  Handle<Collider> target;

  void onCreated() override;
  void onActivated() override;
  void onDeactivated() override;

  // Takes effect from the next step of a running motion; it does not start one.
  void ChangeBackgroundSpeed(float newspeed) { speed = newspeed; }
  void FollowTarget(float stepSeconds);
  void rotateTowardTarget(float stepSeconds);

protected:
  // Ends this activation: detach (when hasparent) and deactivate.
  virtual void expire();

private:
  Sequence lifeTimeMotor();
  Sequence movingMotor();
  void lockTarget();
  void moveOneStep(float stepSeconds);
};

} // namespace duskrun
