#pragma once
// What the stage keeps of a spawn, combat or boss zone: the groups whose dead slots a
// dying enemy reports and the run's save writes, and whether its combat is over. The
// zones themselves live with the enemies, above the stage.
#include "stage/EnemyRespawnTemp.h"

#include <cstdint>
#include <vector>

namespace duskrun {

class IEnemyZone {
public:
  virtual ~IEnemyZone() = default;
  virtual std::vector<EnemyRespawnTemp>& groups() = 0;
  // 1 once the zone's combat has been fought (saved with the run).
  virtual std::uint8_t combatDone() const = 0;
  // A combat fought before, in this run: it never starts again.
  virtual void disarmCombat() = 0;
};

} // namespace duskrun
