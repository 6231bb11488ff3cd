// The land enemy struck: hits, the hurt reaction, knocks and getting up, death, and
// its jumps.
#include "enemies/BasicEnemyCtr.h"

#include "combat/HitSplash.h"
#include "combat/SpriteAnimation.h"
#include "enemies/EnemyState.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEffect.h"
#include "stage/StageControl.h"

namespace duskrun {

namespace {
// Sound effects of a hit that leaves the enemy standing, and of its death.
constexpr int kHitSound = 2;
constexpr int kDeathSound = 3;
} // namespace

void BasicEnemyCtr::TakenDamage(float damage, int) {
  EnemyState* stats = state.get();
  if (isdead || !stats) return;
  stats->hp -= damage;
  if (SpriteAnimation* spark = stats->hitvfx.get()) spark->PlayAnimation(0);
  if (HitSplash* flash = hitsplash.get(); flash && !flash->isplaying) flash->EvtSplash();
  if (ParticleEffect* particles = hitparticle.get()) particles->play();
  if (stats->hp > 0.0f) {
    EvtSoundEffect(kHitSound);
    return;
  }
  if (BoxCollider* body = bc.get()) body->setEnabled(false);
  if (SpriteAnimation* burst = stats->deadexplosion.get()) {
    burst->object().setActive(true);
    burst->PlayAnimation(0);
  }
  // Every death counts in the run's result, with or without an explosion to show.
  if (StageControl* stage = StageControl::INSTANCE.get()) stage->SetResultScore(0.0f, 0.0f, 1);
  setIsdead(true);
  EvtSoundEffect(kDeathSound);
  ReportDead();
}

void BasicEnemyCtr::Hurting() {
  const EnemyState* stats = state.get();
  // Called before the hit's damage, so it tests the hit points the blow finds.
  if (isdead || !canhurt || !stats || stats->hp <= 0.0f || !anim || isknock) return;
  anim->setTrigger(Anim::kHurt);
}

void BasicEnemyCtr::Knock(Vec2 pow, float duration) {
  if (isdead || !canknock || isknock) return;
  cancelScheduled("AwakeFromKnock");
  isknock = true;
  setKnocking(true);
  startSequence(knockmotor(pow, duration));
}

Sequence BasicEnemyCtr::knockmotor(Vec2 pow, float duration) {
  // Away from where it faces: a blow lands on its front.
  if (rb) rb->setVelocity({-static_cast<float>(dir) * pow.x, pow.y});
  co_await waitSeconds(duration);
  co_await nextFrame();
  isknock = false;
  if (isdead) {
    // Killed while flying: the death it could not play in the air, again.
    cancelScheduled("AwakeFromKnock");
    setKnocking(false);
    setIsdead(true);
  } else {
    schedule("AwakeFromKnock", 1.0f);
  }
  co_await nextFrame();
  if (rb) rb->setVelocity({});
  setMovement({});
}

void BasicEnemyCtr::AwakeFromKnock() {
  if (!isdead && !isknock && knocking) setKnocking(false);
  if (rb) rb->setVelocity({});
  setMovement({});
}

void BasicEnemyCtr::Jump(bool jumpforward) {
  if (isatking || knocked() || isdead || ishurting || !isground) return;
  EnemyState* stats = state.get();
  if (!rb || !stats) return;
  rb->setVelocity({});
  rb->addForce({0.0f, stats->jumpforce.y}, ForceMode::Impulse);
  if (!jumpforward) return;
  rb->addForce({stats->jumpforce.x * static_cast<float>(dir), 0.0f}, ForceMode::Impulse);
  cancelScheduled("StopJumpForward");
  schedule("StopJumpForward", stats->jumpduration);
}

void BasicEnemyCtr::StopJumpForward() {
  if (rb) rb->setVelocity({});
}

} // namespace duskrun
