#include "player/ComboHooks.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "player/PlayerMotor.h"

#include <string_view>

namespace duskrun {

DUSKRUN_STATE_HOOK(C1Behaviour) { type.field("ignoreair", &C1Behaviour::ignoreair); }
DUSKRUN_STATE_HOOK(C2Behaviour) { type.field("ignoreair", &C2Behaviour::ignoreair); }
DUSKRUN_STATE_HOOK(C3Behaviour) { type.field("ignoreair", &C3Behaviour::ignoreair); }
DUSKRUN_STATE_HOOK(C4Behaviour) {}

namespace {

PlayerMotor* heroOf(Animator& animator) { return animator.object().getComponentInParent<PlayerMotor>(); }

// The second to fourth steps: a new press may be buffered again, and with one waiting
// in the air the hero hovers for the next blow.
void enterStep(Animator& animator, bool ignoreair) {
  PlayerMotor* hero = heroOf(animator);
  if (!hero) return;
  hero->canreceiveinput = true;
  if (hero->inputreceive && !ignoreair && !hero->isground()) hero->StartOnAirCombo(0.3f);
}

void nextStep(Animator& animator, std::string_view ground, std::string_view air) {
  PlayerMotor* hero = heroOf(animator);
  if (!hero || !hero->inputreceive) return;
  animator.setTrigger(hero->isground() ? ground : air);
  hero->consumeAttackInput();
}

} // namespace

void C1Behaviour::onStateEnter(Animator& animator, const AnimatorStateInfo&) {
  // A step waits for the blow before it; a combo cut short before then (a hook, a wall,
  // a landing) must not leave its next step waiting to open the next combo.
  using Anim = PlayerMotor::Anim;
  for (const std::string_view step : {Anim::kC2, Anim::kC3, Anim::kC4, Anim::kAC2, Anim::kAC3})
    if (animator.hasParameter(step)) animator.resetTrigger(step);
  PlayerMotor* hero = heroOf(animator);
  if (hero && hero->inputreceive && !ignoreair && !hero->isground() && !hero->alreadyair) hero->StartOnAirCombo(0.3f);
}

void C1Behaviour::onStateUpdate(Animator& animator, const AnimatorStateInfo&) {
  PlayerMotor* hero = heroOf(animator);
  // One air combo a fall: a step already taken in this airborne phase opens no other.
  if (!hero || !hero->inputreceive || hero->aircombostep != 0) return;
  const bool grounded = hero->isground();
  if (!grounded && hero->alreadyair) return;
  if (grounded) {
    animator.setTrigger(PlayerMotor::Anim::kC1);
  } else {
    animator.setTrigger(PlayerMotor::Anim::kAC1);
    hero->aircombostep += 1;
  }
  hero->consumeAttackInput();
}

void C2Behaviour::onStateEnter(Animator& animator, const AnimatorStateInfo&) { enterStep(animator, ignoreair); }
void C2Behaviour::onStateUpdate(Animator& animator, const AnimatorStateInfo&) {
  nextStep(animator, PlayerMotor::Anim::kC2, PlayerMotor::Anim::kAC2);
}
void C3Behaviour::onStateEnter(Animator& animator, const AnimatorStateInfo&) { enterStep(animator, ignoreair); }
void C3Behaviour::onStateUpdate(Animator& animator, const AnimatorStateInfo&) {
  nextStep(animator, PlayerMotor::Anim::kC3, PlayerMotor::Anim::kAC3);
}

void C4Behaviour::onStateEnter(Animator& animator, const AnimatorStateInfo&) {
  if (PlayerMotor* hero = heroOf(animator)) hero->canreceiveinput = true;
}

void C4Behaviour::onStateUpdate(Animator& animator, const AnimatorStateInfo&) {
  PlayerMotor* hero = heroOf(animator);
  // No fourth step in the air: the press waits for the ground.
  if (!hero || !hero->inputreceive || !hero->isground()) return;
  animator.setTrigger(PlayerMotor::Anim::kC4);
  hero->consumeAttackInput();
}

} // namespace duskrun
