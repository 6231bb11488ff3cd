/*
 * Registers the item asset's fields and category names for loading, and gives the plain item its
 * use, which adds its coins to the run's tally.
 */
#include "stage/ItemCls.h"

#include "engine/core/TypeRegistry.h"
#include "stage/StageControl.h"

namespace duskrun {

static const bool kItemCategories = registerEnum<ItemCategories>(
    {{"Coin", ItemCategories::Coin}, {"Supply", ItemCategories::Supply}, {"QuestItem", ItemCategories::QuestItem}});

DUSKRUN_DATA_ASSET(ItemCls) {
  (void)kItemCategories;
  type.field("itemid", &ItemCls::itemid)
      .field("itemname", &ItemCls::itemname)
      .field("itemicon", &ItemCls::itemicon)
      .field("description", &ItemCls::description)
      .field("khdescription", &ItemCls::khdescription)
      .field("categories", &ItemCls::categories)
      .field("changeColor", &ItemCls::changeColor)
      .field("coinamount", &ItemCls::coinamount);
}

// The zeros leave the tally's damage and kills as they are; with no stage running, nothing is
// banked.
void ItemCls::Use() const {
  if (StageControl* stage = StageControl::INSTANCE.get()) stage->SetResultScore(coinamount, 0.0f, 0);
}

} // namespace duskrun
