#include "shell/StageInstantiate.h"

#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "save/SaveLoadHandler.h"
#include "manager/AudioManager.h"
#include "manager/GameManager.h"
#include "shell/StageLaunch.h"

#include <string>

namespace duskrun {

DUSKRUN_COMPONENT(StageInstantiate) {}

namespace {

// What the title scene makes: the persistent manager from its template.
GameManager* launchManager(World& world, const StageLaunchRequest& request) {
  GameManager* manager = nullptr;
  if (auto shell = Content::instance().loadTemplate("Shell/GameManager"))
    if (SceneObject* made = instantiate(world, *shell)) manager = made->getComponent<GameManager>();
  if (!manager) {
    logError("Shell/GameManager: no game manager template; playing without music and sound");
    manager = world.createObject("GameManager")->addComponent<GameManager>();
  }
  // As the chapter select starts a fresh run: the choice goes into the profile, in the
  // save as well, and "loadstage" says fresh.
  manager->startUp();
  manager->controltype = request.controltype;
  // As the title screen does: the saved volumes and language.
  const mSetting setting = manager->Savehandler().LoadSetting();
  manager->language = setting.language;
  if (AudioManager* audio = manager->Audiomanager()) {
    audio->ChangeVolumn(0, setting.music);
    audio->ChangeVolumn(1, setting.sound);
  }
  if (request.continued) {
    if (manager->playdata.stageid >= 0) {
      // As the home screen's "continue": the profile stays, "loadstage" says continued.
      Prefs::setInt("loadstage", 1);
      return manager;
    }
    logWarning("--continue: the save has no run to continue; starting a fresh one");
  }
  manager->user.stageid = request.stageid;
  manager->user.characterid = request.characterid;
  manager->user.modeid = request.modeid;
  manager->Savehandler().SaveUser(manager->user);
  Prefs::setInt("loadstage", 0);
  return manager;
}

} // namespace

void StageInstantiate::onCreated() {
  World& world = object().world();
  const StageLaunchRequest* launch = StageLaunch::current();
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager && launch) manager = launchManager(world, *launch);
  if (!manager) {
    logError("stage scene: no game manager; start the game from its first scene or with --stage");
    return;
  }
  manager->OperationSystem(0);
  const bool continued = Prefs::getInt("loadstage", 0) != 0;
  int stageid = continued ? manager->playdata.stageid : manager->user.stageid;
  if (launch && !continued) stageid = launch->stageid;
  std::string path = "Stage/" + std::to_string(stageid);
  if (launch && !launch->templatePath.empty()) path = launch->templatePath;
  auto stage = Content::instance().loadTemplate(path);
  if (!stage) {
    logError("stage scene: no stage template \"", path, "\"");
    return;
  }
  InstantiateOptions options;
  instantiate(world, *stage, options);
}

} // namespace duskrun
