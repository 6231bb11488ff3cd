#pragma once
// Which spawn slots of one enemy template in a zone are already killed.
#include <cstdint>
#include <vector>

namespace duskrun {

struct EnemyRespawnTmp {
  std::uint8_t tmpid = 0;
  // One entry per spawn slot: 1 killed, 0 alive.
  std::vector<std::uint8_t> isdead;

  bool operator==(const EnemyRespawnTmp&) const = default;
};

} // namespace duskrun
