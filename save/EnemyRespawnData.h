#pragma once
// Dead enemies of one spawn zone; id is the zone's position among the zones.
#include "save/EnemyRespawnTmp.h"

#include <cstdint>
#include <vector>

namespace duskrun {

struct EnemyRespawnData {
  std::uint8_t id = 0;
  std::vector<EnemyRespawnTmp> tmp;

  bool operator==(const EnemyRespawnData&) const = default;
};

} // namespace duskrun
