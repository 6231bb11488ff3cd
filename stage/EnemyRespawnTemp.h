#pragma once
// One enemy group of a spawn or combat zone: the model id every enemy of the group
// has, and per slot where it starts, the x range it keeps to and whether it has died.
// A plain record: stage templates and maps write it, the run's save reads its flags.
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <vector>

namespace duskrun {

class SceneObject;

struct EnemyRespawnTemp {
  int id = 0;
  std::vector<Vec2> startpos;
  std::vector<float> min;
  std::vector<float> max;
  // Per slot: its enemy has died (for the rest of the run, and across saves).
  std::vector<bool> isDead;
  // The enemies placed now, each with the slot it fills (enemy zones).
  std::vector<Handle<SceneObject>> enemyobj;
  std::vector<int> enemyslot;

  int slotCount() const { return static_cast<int>(startpos.size()); }
};

} // namespace duskrun
