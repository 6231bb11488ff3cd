/*
 * Settles which stage template to place when the stage scene's object is created, and instantiates
 * it. With no live manager but a command-line request, launchManager first makes the manager and
 * records the run as the menus would. The "loadstage" preference then decides whether the stage id
 * comes from the saved run or the user's choice.
 */
#include "shell/StageInstantiate.h"

#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "manager/GameManager.h"
#include "save/SaveLoadHandler.h"
#include "shell/ManagerLaunch.h"
#include "shell/StageLaunch.h"

#include <string>

namespace duskrun {

DUSKRUN_COMPONENT(StageInstantiate) {}

namespace {

// A stage opened from the command line: the manager the title would have made, and
// the run the command line asks for.
GameManager* launchManager(World& world, const StageLaunchRequest& request) {
  GameManager* manager = &ManagerLaunch::ensure(world);
  // Set after ensure, which has just applied the saved control type; the request's own must win.
  manager->controltype = request.controltype;
  if (request.continued) {
    // A negative stage id marks a save with no run; the code then falls through to a fresh start
    // with the requested ids.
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
  // Read only now because launchManager may have just written it.
  const bool continued = Prefs::getInt("loadstage", 0) != 0;
  int stageid = continued ? manager->playdata.stageid : manager->user.stageid;
  // A continued run keeps the saved stage id, so the request's id counts only for a fresh one.
  if (launch && !continued) stageid = launch->stageid;
  std::string path = "Stage/" + std::to_string(stageid);
  // An explicit path replaces the one built from the id, such as "Stage/3" for stage 3, even on a
  // continued run.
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
