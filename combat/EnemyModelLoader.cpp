/*
 * Builds resource paths from difficulty and stage, then loads the models found there through
 * Content.
 */
#include "combat/EnemyModelLoader.h"

#include "engine/assets/Content.h"
#include "engine/core/Log.h"

namespace duskrun {

std::string EnemyModelLoader::enemyModelPath(bool hard) { return std::string("SO/EnemyModel/") + difficultyName(hard); }

// Stage 3 on hard gives "SO/BossModel/Hard/3".
std::string EnemyModelLoader::bossModelPath(bool hard, int stageid) {
  return std::string("SO/BossModel/") + difficultyName(hard) + "/" + std::to_string(stageid);
}

int EnemyModelLoader::loadEnemyModels(bool hard, std::map<int, std::shared_ptr<const EnemySO>>& out) {
  out.clear();
  const std::string folder = enemyModelPath(hard);
  Content& content = Content::instance();
  const auto paths = content.list(folder);
  if (paths.empty()) logError("enemy models: none under \"", folder, "\"");
  int added = 0;
  for (const auto& path : paths) {
    auto model = content.load<EnemySO>(path);
    // A model that fails to load is skipped and not counted; the rest still load.
    if (!model) continue;
    // emplace leaves an existing entry alone, so listing order decides which model wins. Ids 4, 7
    // and 4 again give two entries and a return value of 2.
    if (!out.emplace(model->id, model).second) {
      logError("enemy models: \"", path, "\" repeats id ", model->id, "; the first model with it is kept");
      continue;
    }
    ++added;
  }
  return added;
}

std::shared_ptr<const EnemySO> EnemyModelLoader::loadBossModel(bool hard, int stageid) {
  const std::string path = bossModelPath(hard, stageid);
  auto model = Content::instance().load<EnemySO>(path);
  if (!model) logError("boss model: stage ", stageid, " has none at \"", path, "\"");
  return model;
}

} // namespace duskrun
