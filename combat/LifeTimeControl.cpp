/*
 * Runs a pooled object's activation as up to two sequences, one counting down its life and one
 * moving it once per physics step. Activation picks the homing target before the motion starts, so
 * the first step can already steer. Each step either pulls the object toward the hero or turns it
 * toward a living target and then advances it along its own axis. When the life runs out, the
 * object is detached and deactivated, and deactivation restores the template's life for the next
 * use.
 */
#include "combat/LifeTimeControl.h"

#include "combat/IBossRespawn.h"
#include "combat/IERespawnShooter.h"
#include "combat/IHero.h"
#include "combat/StageLink.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

#include <cmath>

namespace duskrun {

static const bool kMovingDirectionNames =
    registerEnum<MovingDirection>({{"Vertical", MovingDirection::Vertical}, {"Horizontal", MovingDirection::Horizontal}});

DUSKRUN_COMPONENT(LifeTimeControl) {
  type.field("movingDirection", &LifeTimeControl::movingDirection)
      .field("defaultlifetime", &LifeTimeControl::defaultlifetime)
      .field("lifetime", &LifeTimeControl::lifetime)
      .field("dir", &LifeTimeControl::dir)
      .field("speed", &LifeTimeControl::speed)
      .field("rotatespeed", &LifeTimeControl::rotatespeed)
      .field("hasparent", &LifeTimeControl::hasparent)
      .field("megnatize", &LifeTimeControl::megnatize)
      .field("locktarget", &LifeTimeControl::locktarget)
      .field("isinifinity", &LifeTimeControl::isinifinity)
      .field("target", &LifeTimeControl::target)
      .operation("ChangeBackgroundSpeed", &LifeTimeControl::ChangeBackgroundSpeed);
}

// Captured before the first activation: pools deactivate a fresh copy at once, and
// that deactivation already resets the life from it.
void LifeTimeControl::onCreated() { defaultlifetime = lifetime; }

void LifeTimeControl::onActivated() {
  if (!isinifinity) startSequence(lifeTimeMotor());
  if (locktarget) lockTarget();
  if (speed > 0.0f) startSequence(movingMotor());
}

void LifeTimeControl::onDeactivated() { lifetime = defaultlifetime; }

Sequence LifeTimeControl::lifeTimeMotor() {
  co_await waitSeconds(lifetime);
  lifetime = defaultlifetime;
  expire();
}

void LifeTimeControl::expire() {
  if (hasparent && object().parent()) object().setParent(nullptr, true);
  object().setActive(false);
}

void LifeTimeControl::lockTarget() {
  const StageLink& link = StageLink::instance();
  // With no stage to fill the link, or no enemy returned, `target` keeps its previous value.
  if (!link.nextHomingTarget) return;
  // A lock holds for the whole activation, even if its enemy dies meanwhile.
  if (Collider* found = link.nextHomingTarget()) target = found;
}

Sequence LifeTimeControl::movingMotor() {
  if (megnatize) co_await waitSeconds(0.5f);
  for (;;) {
    co_await nextStep();
    moveOneStep(Engine::current().time().fixedDeltaTime);
  }
}

void LifeTimeControl::moveOneStep(float stepSeconds) {
  Transform& t = transform();
  const float reach = speed * stepSeconds;
  // The pull takes precedence over homing and `dir`. Without a hero the step is skipped, but the
  // loop keeps running and resumes once there is one.
  if (megnatize) {
    const StageLink& link = StageLink::instance();
    IHero* hero = link.hero ? link.hero() : nullptr;
    if (!hero) return;
    t.setPosition(moveTowards(t.position(), hero->heroTransform().position(), reach));
    t.setDepth(0.0f);
    return;
  }
  if (locktarget) FollowTarget(stepSeconds);
  const Vec2 axis = movingDirection == MovingDirection::Vertical ? t.up() : t.right();
  t.translate(axis * (static_cast<float>(dir) * reach));
}

// Steers only while the target answers one of these two interfaces and is not dead; otherwise the
// object keeps its heading and flies straight on.
void LifeTimeControl::FollowTarget(float stepSeconds) {
  Collider* locked = target.get();
  if (!locked) return;
  SceneObject& enemy = locked->object();
  bool alive = false;
  if (auto* shooter = enemy.getComponent<IERespawnShooter>()) alive = !shooter->CheckDead();
  else if (auto* boss = enemy.getComponent<IBossRespawn>()) alive = !boss->CheckDead();
  if (alive) rotateTowardTarget(stepSeconds);
}

void LifeTimeControl::rotateTowardTarget(float stepSeconds) {
  Collider* locked = target.get();
  if (!locked) return;
  Transform& t = transform();
  const Vec2 away = t.position() - locked->transform().position();
  // Turns the up axis toward the target: one straight above gives atan2 = -90, so wanted is 0; one
  // directly to the right gives 180 + 90 = 270.
  const float wanted = std::atan2(away.y, away.x) * kRadToDeg + 90.0f;
  const float current = t.rotation();
  // Takes the shorter way round: from 0 to 270 the delta becomes -90. fmod leaves less than a full
  // turn, so one correction is enough.
  float delta = std::fmod(wanted - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  if (delta < -180.0f) delta += 360.0f;
  const float most = rotatespeed * stepSeconds;
  // Landing exactly on the wanted angle when it is within reach keeps the heading from swinging
  // back and forth across it.
  t.setRotation(std::fabs(delta) <= most ? current + delta : current + (delta > 0.0f ? most : -most));
}

} // namespace duskrun
