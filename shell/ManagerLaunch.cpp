/*
 * Gets a scene its game manager and puts the saved settings on it. ensure returns the live manager
 * as it is; otherwise it builds one from the template, or a bare one, starts it and passes it to
 * applySettings.
 */
#include "shell/ManagerLaunch.h"

#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "manager/AudioManager.h"
#include "manager/GameManager.h"
#include "save/SaveLoadHandler.h"

namespace duskrun {

GameManager& ManagerLaunch::ensure(World& world) {
  if (GameManager* live = GameManager::INSTANCE.get()) return *live;
  GameManager* manager = nullptr;
  if (auto shell = Content::instance().loadTemplate("Shell/GameManager"))
    if (SceneObject* made = instantiate(world, *shell)) manager = made->getComponent<GameManager>();
  // Null here covers a template that did not load, one that made no object and one without the
  // component.
  if (!manager) {
    logError("Shell/GameManager: no game manager template; playing without music, sound or dialogs");
    manager = world.createObject("GameManager")->addComponent<GameManager>();
  }
  manager->startUp();
  // The settings are read and applied through the manager itself, so this follows startUp.
  applySettings(*manager);
  return *manager;
}

std::uint8_t ManagerLaunch::applySettings(GameManager& manager) {
  const mSetting setting = manager.Savehandler().LoadSetting();
  // Without an audio manager only the volumes are skipped; language and control type still apply.
  if (AudioManager* audio = manager.Audiomanager()) {
    audio->ChangeVolumn(0, setting.music);
    audio->ChangeVolumn(1, setting.sound);
  }
  manager.setLanguage(setting.language);
  manager.controltype = setting.controltype;
  return setting.language;
}

} // namespace duskrun
