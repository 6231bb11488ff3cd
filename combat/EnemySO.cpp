/*
 * Registers the fields of EnemySO by name as a data asset, so that Content can load one by its
 * path, as EnemyModelLoader does.
 */
#include "combat/EnemySO.h"

#include "engine/core/TypeRegistry.h"

namespace duskrun {

DUSKRUN_DATA_ASSET(EnemySO) {
  type.field("id", &EnemySO::id)
      .field("model_name", &EnemySO::model_name)
      .field("hp", &EnemySO::hp)
      .field("damage", &EnemySO::damage)
      .field("walkspeed", &EnemySO::walkspeed)
      .field("chasespeed", &EnemySO::chasespeed)
      .field("atkno", &EnemySO::atkno)
      .field("wanderdelay", &EnemySO::wanderdelay)
      .field("atkdelay", &EnemySO::atkdelay)
      .field("atkdamages", &EnemySO::atkdamages)
      .field("coinamount", &EnemySO::coinamount);
}

} // namespace duskrun
