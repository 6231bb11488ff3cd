#include "app/GameHost.h"

#include "engine/assets/Content.h"
#include "engine/assets/ContentSceneSource.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace duskrun {

GameHost::GameHost(const AppOptions& options, bool headless) : options_(options) {
  if (!options_.dataDir.empty()) DataFolder::set(options_.dataDir);
  if (!options_.contentDir.empty()) Content::instance().setRoot(options_.contentDir);
  engine_ = std::make_unique<Engine>();
  engine_->random().setSeed(options_.seed);
  SystemConfig config;
  config.headless = headless;
  config.options = options_.all;
  systems_ = std::make_unique<InstalledSystems>(*engine_, config);
  scenes_ = std::make_shared<ContentSceneSource>();
  engine_->scenes().setSource(scenes_);
}

GameHost::~GameHost() {
  // However the run ends (the window closed, the frames of a headless run used up),
  // the scenes hear of it while they are whole.
  engine_->quit();
  // Scene objects go before the systems they registered with.
  engine_->world().destroyScene(engine_->scenes().activeSceneId());
  engine_->world().destroyScene(World::kPersistentScene);
  systems_.reset();
  engine_.reset();
}

bool GameHost::start() {
  if (scenes_->sceneCount() == 0) {
    logError("no scenes: the build list ", Content::instance().root().string(), "/Scenes/build.json is missing or empty");
    return false;
  }
  int index = 0;
  if (!options_.scene.empty()) {
    index = scenes_->indexOf(options_.scene);
    if (index < 0) {
      logError("no scene \"", options_.scene, "\" in the build list");
      return false;
    }
  }
  engine_->scenes().loadScene(index);
  // Activate now so frame 1 already plays the scene.
  engine_->scenes().update();
  return engine_->scenes().activeSceneIndex() == index;
}

} // namespace duskrun
