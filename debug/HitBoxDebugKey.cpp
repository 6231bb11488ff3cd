/*
 * Polls one raw key each update and, on a press, has the hero's State fire every entry of its
 * attack list from the hero's transform.
 */
#include "debug/HitBoxDebugKey.h"

#include "combat/IHero.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "player/State.h"
#include "stage/StageControl.h"

namespace duskrun {

DUSKRUN_COMPONENT(HitBoxDebugKey) {
  type.field("key", &HitBoxDebugKey::key).operation("FireAll", &HitBoxDebugKey::fireAllOperation);
}

void HitBoxDebugKey::onUpdate() {
  InputSystem* input = InputSystem::current();
  if (!input) return;
  const bool down = input->keyboard().raw(key).x > 0.5f;
  // Fires only on the change from up to down, so holding the key does not repeat it.
  if (down && !wasDown_) FireAll();
  wasDown_ = down;
}

void HitBoxDebugKey::fireAllOperation() { FireAll(); }

int HitBoxDebugKey::FireAll() {
  StageControl* stage = StageControl::INSTANCE.get();
  IHero* hero = stage ? stage->hero() : nullptr;
  Transform* at = hero ? &hero->heroTransform() : nullptr;
  State* state = at ? at->object().getComponent<State>() : nullptr;
  if (!state) return 0;
  // A facing of exactly 0 counts as 1.
  const int dir = hero->facing() < 0.0f ? -1 : 1;
  int fired = 0;
  for (size_t i = 0; i < state->ea.size(); ++i)
    if (state->PoolingEvtAttack(static_cast<int>(i), *at, dir)) ++fired;
  return fired;
}

} // namespace duskrun
