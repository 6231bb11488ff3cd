#pragma once
// Finds the enemy and boss models of a difficulty by their resource paths.
#include "combat/EnemySO.h"

#include <map>
#include <memory>
#include <string>

namespace duskrun {

class EnemyModelLoader {
public:
  static const char* difficultyName(bool hard) { return hard ? "Hard" : "Normal"; }
  static std::string enemyModelPath(bool hard);
  static std::string bossModelPath(bool hard, int stageid);
  // Clears `out`, then adds every enemy model of the difficulty under its id. A
  // repeated id keeps the first model and is logged; returns how many were added.
  static int loadEnemyModels(bool hard, std::map<int, std::shared_ptr<const EnemySO>>& out);
  // Null, after a log line, when the stage has no model for the difficulty.
  static std::shared_ptr<const EnemySO> loadBossModel(bool hard, int stageid);
};

} // namespace duskrun
