/*
 * Passes what happens to one part on to the object that owns it: hits go to the owner's IDamage
 * and attack events to its EvtAttack operation.
 */
#include "combat/DamageChild.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace duskrun {

DUSKRUN_COMPONENT(DamageChild) {
  type.field("parentobject", &DamageChild::parentobject)
      .field("index", &DamageChild::index)
      .field("hitsplash", &DamageChild::hitsplash)
      .operation("EvtAttack", &DamageChild::EvtAttack);
}

void DamageChild::TakenDamage(float damage, int /*childindex*/) {
  // The flash comes before the owner is looked up, so it plays even when the damage reaches
  // nobody.
  if (SceneObject* flash = hitsplash.get()) flash->sendRequired("EvtSplash");
  SceneObject* owner = parentobject.get();
  IDamage* receiver = owner ? owner->getComponent<IDamage>() : nullptr;
  if (!receiver) {
    logWarning("\"", object().path(), "\": a hit on part ", index, " has no owner to reach");
    return;
  }
  receiver->TakenDamage(damage, index);
}

// Without an owner the event is dropped silently, whereas a lost hit is logged.
void DamageChild::EvtAttack(int attack) {
  if (SceneObject* owner = parentobject.get()) owner->sendRequired("EvtAttack", OpArg(attack));
}

} // namespace duskrun
