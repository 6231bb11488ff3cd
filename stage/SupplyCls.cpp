/*
 * Registers the supply's three amounts as item data and, on use, passes them to the hero found
 * through the stage's shared instance. Without a stage or a hero, it warns and gives nothing.
 */
#include "stage/SupplyCls.h"

#include "combat/IHero.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "stage/StageControl.h"

namespace duskrun {

DUSKRUN_DATA_ASSET(SupplyCls) {
  type.base<ItemCls>().field("hp", &SupplyCls::hp).field("mana", &SupplyCls::mana).field("defend", &SupplyCls::defend);
}

void SupplyCls::Use() const {
  StageControl* stage = StageControl::INSTANCE.get();
  IHero* hero = stage ? stage->hero() : nullptr;
  if (!hero) {
    logWarning("item ", itemid, " (", itemname, ") was used with no hero on the stage to take it");
    return;
  }
  hero->SupplyRecover(hp, mana, defend);
}

} // namespace duskrun
