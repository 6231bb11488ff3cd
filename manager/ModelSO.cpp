/*
 * Registers the hero model's fields by name and keeps the totals of its upgrade lists. getMod
 * replaces the four lists; each getTotalMod method then adds up its own list, stores the sum in
 * the matching total field and returns it. The totals are not refreshed by getMod, so after new
 * lists arrive a total field holds the old sum until its getter runs.
 */
#include "manager/ModelSO.h"

#include "engine/core/TypeRegistry.h"

namespace duskrun {
namespace {

// An empty list gives 0; {5, 10, 2.5} gives 17.5.
float sum(const std::vector<float>& values) {
  float total = 0.0f;
  for (float value : values) total += value;
  return total;
}

} // namespace

DUSKRUN_DATA_ASSET(ModelSO) {
  type.field("id", &ModelSO::id)
      .field("model_name", &ModelSO::model_name)
      .field("hp", &ModelSO::hp)
      .field("mana", &ModelSO::mana)
      .field("damage", &ModelSO::damage)
      .field("speed", &ModelSO::speed)
      .field("jumpforce", &ModelSO::jumpforce)
      .field("defend", &ModelSO::defend)
      .field("maxuphp", &ModelSO::maxuphp)
      .field("maxupmana", &ModelSO::maxupmana)
      .field("maxupdamage", &ModelSO::maxupdamage)
      .field("maxupdefend", &ModelSO::maxupdefend)
      .field("profile", &ModelSO::profile)
      .field("choose_anims", &ModelSO::choose_anims)
      .field("btncontrol_sprites", &ModelSO::btncontrol_sprites)
      .field("stage3control_sprites", &ModelSO::stage3control_sprites)
      .field("projectileamounts", &ModelSO::projectileamounts)
      .field("projectilemoto", &ModelSO::projectilemoto)
      .field("modhp", &ModelSO::modhp)
      .field("moddamage", &ModelSO::moddamage)
      .field("modmana", &ModelSO::modmana)
      .field("moddefend", &ModelSO::moddefend)
      .field("totalhp", &ModelSO::totalhp)
      .field("totaldamage", &ModelSO::totaldamage)
      .field("totalmana", &ModelSO::totalmana)
      .field("totaldefend", &ModelSO::totaldefend);
}

// Taken by value and moved in, so the model ends up with its own lists and a caller may go on
// changing the ones it passed. The old entries are dropped, not added to.
void ModelSO::getMod(std::vector<float> newhp, std::vector<float> newdamage, std::vector<float> newmana,
                     std::vector<float> newdefend) {
  modhp = std::move(newhp);
  moddamage = std::move(newdamage);
  modmana = std::move(newmana);
  moddefend = std::move(newdefend);
}

// These getters write as well as read: the assignment refreshes the stored total and its value is
// what is returned.
float ModelSO::getTotalModHP() { return totalhp = sum(modhp); }
float ModelSO::getTotalModDamage() { return totaldamage = sum(moddamage); }
float ModelSO::getTotalModMana() { return totalmana = sum(modmana); }
float ModelSO::getTotalModDefend() { return totaldefend = sum(moddefend); }

} // namespace duskrun
