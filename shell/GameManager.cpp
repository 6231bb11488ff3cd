/*
 * Keeps one manager alive across scenes, with the hero models loaded once into a map by id. The
 * first instance to be created claims INSTANCE, marks its object persistent and loads the models;
 * a later one removes itself. OperationSystem is the switch that moves the time scale and the
 * pause flag together.
 */
#include "shell/GameManager.h"

#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "shell/AudioManager.h"

namespace duskrun {

DUSKRUN_COMPONENT(GameManager) {
  type.field("isvictory", &GameManager::isvictory)
      .field("controltype", &GameManager::controltype)
      .field("language", &GameManager::language)
      .field("ispause", &GameManager::ispause)
      .operation("OperationSystem", &GameManager::OperationSystem);
}

void GameManager::onCreated() {
  if (INSTANCE && INSTANCE.get() != this) {
    // A second manager leaves before it touches INSTANCE or loads models, so the profile and run
    // data of the first stay in use.
    object().world().destroy(&object());
    return;
  }
  INSTANCE = handleAs<GameManager>();
  object().markPersistent();
  if (!audiomanager) audiomanager = getComponent<AudioManager>();
  LoadPlayerModels();
}

void GameManager::LoadPlayerModels() {
  // Reloading drops the map's hold on the old copies, so raw pointers from model() should not be
  // kept across it.
  PlayerModelDatabase.clear();
  for (const auto& asset : Content::instance().loadAll<ModelSO>("SO/PlayerModel")) {
    if (PlayerModelDatabase.count(asset->id)) {
      logError(asset->resourcePath, ": id: hero model ", asset->id, " is defined twice; the first one is kept");
      continue;
    }
    PlayerModelDatabase[asset->id] = std::make_shared<ModelSO>(*asset);
  }
}

ModelSO* GameManager::model(int id) {
  auto found = PlayerModelDatabase.find(id);
  if (found != PlayerModelDatabase.end()) return found->second.get();
  logError("no hero model with id ", id, " under SO/PlayerModel");
  return nullptr;
}

} // namespace duskrun

namespace duskrun {

void GameManager::OperationSystem(int opt) {
  if (opt != 0 && opt != 1) return;
  // The scale and ispause change as a pair: opt 1 gives 0.0 and true, opt 0 gives 1.0 and false.
  Engine::current().time().timeScale = opt == 0 ? 1.0f : 0.0f;
  ispause = opt == 1;
}

} // namespace duskrun
