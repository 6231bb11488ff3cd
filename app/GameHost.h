#pragma once
// What both runners share: the engine, the systems of every linked module, the
// content scene list, and the first scene.
#include "app/Options.h"
#include "engine/core/Engine.h"
#include "engine/core/SystemRegistry.h"

#include <memory>

namespace duskrun {

class ContentSceneSource;

class GameHost {
public:
  GameHost(const AppOptions& options, bool headless);
  ~GameHost();
  // Loads the first scene and activates it before frame 1; false when it cannot.
  bool start();
  Engine& engine() { return *engine_; }

private:
  AppOptions options_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<InstalledSystems> systems_;
  std::shared_ptr<ContentSceneSource> scenes_;
};

int runHeadless(const AppOptions& options);
int runWindowed(const AppOptions& options);

} // namespace duskrun
