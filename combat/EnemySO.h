#pragma once
// The tunable numbers of one common enemy or boss, a data asset under
// "SO/EnemyModel/<difficulty>" or "SO/BossModel/<difficulty>/<stage>".
#include "engine/assets/DataAsset.h"

#include <cstdint>
#include <string>
#include <vector>

namespace duskrun {

class EnemySO : public DataAsset {
public:
  // Matches EnemyState.id of the templates that use it.
  std::int32_t id = 0;
  std::string model_name;
  float hp = 0.0f;
  // Default damage of the enemy's hitboxes.
  float damage = 0.0f;
  // World units per second.
  float walkspeed = 0.0f;
  float chasespeed = 0.0f;
  // One is drawn for each attack ("AtkNo").
  std::vector<int> atkno;
  // Seconds; the pause at a zone edge (the ghost boss reads these as its parts' hit points).
  std::vector<float> wanderdelay;
  std::vector<float> atkdelay;
  // Bosses copy these into their attack descriptors by atkdamagesindex.
  std::vector<float> atkdamages;
  std::int16_t coinamount = 0;
};

} // namespace duskrun
