#include "stage/StageControl.h"

#include "camera/CameraControl.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Prefs.h"
#include "engine/physics/BoxCollider.h"
#include "save/mPlay.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIImageFrame.h"
#include "engine/ui/UIText.h"
#include "engine/core/World.h"
#include "player/FloatingJoystick.h"
#include "player/ModelSO.h"
#include "player/PlayerController.h"
#include "player/PlayerMotor.h"
#include "player/PlayerUIController.h"
#include "shell/AudioManager.h"
#include "shell/ChangeLanguage.h"
#include "shell/GameManager.h"

#include <cmath>
#include <cstdio>

namespace duskrun {
DUSKRUN_COMPONENT(StageControl) {
  type.field("loadstage", &StageControl::loadstage)
      .field("bgm", &StageControl::bgm)
      .field("startpos", &StageControl::startpos)
      .field("cameracontrol", &StageControl::cameracontrol)
      .field("player", &StageControl::player)
      .field("isactive", &StageControl::isactive)
      .field("isbossfight", &StageControl::isbossfight)
      .field("isopeninventory", &StageControl::isopeninventory)
      .field("isopenmap", &StageControl::isopenmap)
      .field("connectcontroller", &StageControl::connectcontroller)
      .field("kill", &StageControl::kill)
      .field("currentTime", &StageControl::currentTime)
      .field("playtime", &StageControl::playtime)
      .field("controllerObj", &StageControl::controllerObj)
      .field("smallcooldownObj", &StageControl::smallcooldownObj)
      .field("btncontrollers", &StageControl::btncontrollers)
      .field("learnicons", &StageControl::learnicons)
      .field("btninteract", &StageControl::btninteract)
      .field("otherbtn", &StageControl::otherbtn)
      .field("btnothersprites", &StageControl::btnothersprites)
      .field("hpbar", &StageControl::hpbar)
      .field("manabar", &StageControl::manabar)
      .field("playerprofile", &StageControl::playerprofile)
      .field("joystick", &StageControl::joystick)
      .field("blockpanel", &StageControl::blockpanel)
      .field("hpbar_animation", &StageControl::hpbar_animation)
      .field("p_uicontroller", &StageControl::p_uicontroller)
      .field("txtatkcount", &StageControl::txtatkcount)
      .field("countanimation", &StageControl::countanimation)
      .field("atkcount", &StageControl::atkcount)
      .field("s1cooldown", &StageControl::s1cooldown)
      .field("s2cooldown", &StageControl::s2cooldown)
      .field("s3cooldown", &StageControl::s3cooldown)
      .field("s4cooldown", &StageControl::s4cooldown)
      .field("ctrsigns", &StageControl::ctrsigns)
      .field("blackpanels", &StageControl::blackpanels)
      .field("txtgroups", &StageControl::txtgroups)
      .field("retryexitgroup", &StageControl::retryexitgroup)
      .operation("EnableGameOverButton", &StageControl::EnableGameOverButton)
      .operation("EvtOptionOperation", &StageControl::EvtOptionOperation)
      .field("parallaxbg", &StageControl::parallaxbg)
      .field("enemycombatgroup", &StageControl::enemycombatgroup)
      .operation("PlayerAttackCount", &StageControl::PlayerAttackCount)
      .operation("Victory", &StageControl::Victory)
      .field("bosspref", &StageControl::bosspref)
      .field("bossobj", &StageControl::bossobj)
      .operation("InitBoss", &StageControl::InitBoss)
      .operation("ReadyBoss", &StageControl::ReadyBoss)
      .operation("DisplayFightText", &StageControl::DisplayFightText)
      .operation("StartingBossFight", &StageControl::StartingBossFight)
      .operation("OtherButtonOnClick", &StageControl::OtherButtonOnClick)
      .operation("EvtSoundEffect", &StageControl::EvtSoundEffect);
  StageControl::describePools(type);
}

void StageControl::onCreated() {
  if (INSTANCE && INSTANCE.get() != this) {
    object().world().destroy(&object());
    return;
  }
  INSTANCE = handleAs<StageControl>();
  if (ChangeLanguage* texts = getComponent<ChangeLanguage>())
    if (const GameManager* manager = GameManager::INSTANCE.get()) texts->TriggerChange(manager->language);
  loadstage = Prefs::getInt("loadstage", 0);
  setUpHero();
  SetUpModelsAndPools();
  GameManager* manager = GameManager::INSTANCE.get();
  if (manager && manager->controltype == 1) {
    if (controllerObj) controllerObj->setActive(false);
    if (smallcooldownObj) smallcooldownObj->setActive(true);
  }
  if (AudioManager* audio = manager ? manager->Audiomanager() : nullptr) audio->ChangeMusic(bgm);
}

const mPlay* StageControl::continuedRun() const {
  GameManager* manager = GameManager::INSTANCE.get();
  // "Continue" without a saved run (none yet, or the game was started straight into a
  // stage) plays a fresh run rather than one at the origin with no hit points.
  if (!manager || loadstage != 1 || manager->playdata.stageid < 0) return nullptr;
  return &manager->playdata;
}

void StageControl::setUpHero() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager) {
    logError("stage: no game manager, so no hero to spawn");
    return;
  }
  const mPlay* run = continuedRun();
  const int characterid = run ? run->characterid : manager->user.characterid;
  const int stageid = run ? run->stageid : manager->user.stageid;
  // Stage 2 is ridden: its hero is the riding template, in a fresh and a continued run.
  const bool riding = stageid == RidingStageId;
  const std::string path = std::string("Player/") + (riding ? "R" : "") + std::to_string(characterid);
  auto hero = Content::instance().loadTemplate(path);
  ModelSO* model = manager->model(characterid);
  if (!hero || !model) {
    logError("stage: cannot spawn hero ", characterid, " (template \"", path, "\")");
    return;
  }
  InstantiateOptions options;
  options.position = run ? Vec2{run->posx, run->posy} : startpos;
  SceneObject* spawned = instantiate(object().world(), *hero, options);
  PlayerMotor* motor = spawned ? spawned->getComponent<PlayerMotor>() : nullptr;
  if (riding && !motor) {
    logError("stage: hero template \"", path, "\" is a riding hero, which this build cannot drive yet");
    return;
  }
  if (!motor) {
    logError("stage: template \"", path, "\" has no PlayerMotor");
    return;
  }
  player = motor;
  if (run) kill = run->kill;
  motor->InitModel(*model);
  if (motor->state) FillPlayerPool(*motor->state, characterid, false);
  if (!run) {
    if (cameracontrol) {
      cameracontrol->transform().setPosition(startpos);
      cameracontrol->transform().setDepth(-10.0f);
    }
    PlayTextAnimation(0);
  } else {
    for (std::size_t language = 0; language < 2; ++language)
      if (SceneObject* start = caption(language, 0)) start->setActive(false);
  }
  if (run) RestoreParallax(run->parallaxbg);
  if (run && cameracontrol) cameracontrol->IniPerspective(run->camera);
}

void StageControl::RestoreParallax(const std::vector<mParallaxBG>& entries) {
  SceneObject* group = parallaxbg.get();
  if (!group) return;
  const auto& layers = group->transform().children();
  if (entries.size() > layers.size())
    logWarning("stage: the save has ", entries.size(), " background layers, the stage ", layers.size(),
               "; the extra entries are skipped");
  for (size_t i = 0; i < entries.size() && i < layers.size(); ++i) {
    layers[i]->setPosition({entries[i].posx, entries[i].posy});
    layers[i]->setDepth(entries[i].posz);
  }
}

void StageControl::RestoreCombatZones(const std::vector<std::uint8_t>& finished) {
  SceneObject* group = enemycombatgroup.get();
  if (!group) return;
  const auto& zones = group->transform().children();
  for (size_t c = 0; c < finished.size(); ++c) {
    if (finished[c] != 1) continue;
    if (c >= zones.size()) {
      logWarning("stage: the save marks combat zone ", c, " finished, but the stage has ", zones.size());
      break;
    }
    if (auto* box = zones[c]->object().getComponent<BoxCollider>()) box->setEnabled(false);
  }
}

void StageControl::DressHud(const ModelSO& model, bool onFoot) {
  showFrame(playerprofile.get(), model.profile);
  const std::vector<SpriteRef>& sprites = onFoot ? model.btncontrol_sprites : model.stage3control_sprites;
  const GameManager* manager = GameManager::INSTANCE.get();
  for (size_t i = 0; i < btncontrollers.size() && i < sprites.size(); ++i) {
    UIImage* button = btncontrollers[i].get();
    if (!button) continue;
    showFrame(button, sprites[i]);
    if (i == 0) continue;
    for (Transform* child : button->transform().children()) {
      showFrame(child->object().getComponent<UIImage>(), sprites[i]);
      break;
    }
    if (manager && manager->controltype == 1 && smallcooldownObj) {
      const auto& strip = smallcooldownObj->transform().children();
      if (i - 1 < strip.size())
        showFrame(strip[i - 1]->object().getComponent<UIImage>(), sprites[i]);
    }
    if (i < learnicons.size()) showFrame(learnicons[i].get(), sprites[i]);
  }
}

void StageControl::onStart() {
  isactive = true;
  if (GameManager* manager = GameManager::INSTANCE.get()) {
    // A continued run carries on the tally it saved; a fresh one starts from nothing.
    if (continuedRun()) {
      RestoreCombatZones(manager->playdata.ECombat);
      manager->FetchResultScore();
    } else {
      manager->playdata.Result = ModalResult{};
    }
  }
  startSequence(mainMovementLoop());
  startSequence(endOfFrameLoop());
  startSequence(gamepadWatch());
  if (PlayerUIController* ui = p_uicontroller.get()) ui->InitFirstSelect(255);
  if (!countanimation && txtatkcount) countanimation = txtatkcount->getComponent<Animator>();
}

Sequence StageControl::mainMovementLoop() {
  for (;;) {
    co_await nextStep();
    if (!isactive) co_return;
    EvtMainMovement.invoke();
    RunTimer();
  }
}

Sequence StageControl::endOfFrameLoop() {
  for (;;) {
    co_await endOfFrame();
    if (!isactive) co_return;
    EvtEndOfFrame.invoke();
  }
}

void StageControl::RunTimer() {
  const PlayerMotor* hero = player.get();
  const GameManager* manager = GameManager::INSTANCE.get();
  if ((hero && hero->isdead) || (manager && manager->isvictory)) return;
  currentTime += Engine::current().time().fixedDeltaTime;
  // Hours of the day: a run past a day wraps, as the clock text always did.
  const long total = static_cast<long>(std::floor(currentTime));
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", (total / 3600) % 24, (total / 60) % 60, total % 60);
  playtime = text;
}

void StageControl::EnableInteractButton(bool enable, std::uint8_t index, Vec2 pos) {
  const SpriteRef* sprite = index < btnothersprites.size() ? &btnothersprites[index] : nullptr;
  if (SpriteRenderer* prompt = btninteract.get()) {
    prompt->object().setActive(enable);
    if (sprite) prompt->sprite = *sprite;
    prompt->transform().setPosition(pos);
    prompt->transform().setDepth(0.0f);
  }
  if (UIImage* button = otherbtn.get()) {
    button->object().setActive(enable);
    if (sprite) showFrame(button, *sprite);
  }
}

void StageControl::OtherButtonOnClick() {
  PlayerMotor* hero = player.get();
  const GameManager* manager = GameManager::INSTANCE.get();
  PlayerController* controller = hero ? hero->controller.get() : nullptr;
  if ((controller && controller->oninteracting) || (hero && hero->isdead) || isopeninventory ||
      (manager && manager->ispause) || isopenmap)
    return;
  if (OnEvtOtherClick.empty()) return;
  OnEvtOtherClick.invoke();
  if (controller) controller->oninteracting = true;
}

void StageControl::EvtSoundEffect(int index) {
  GameManager* manager = GameManager::INSTANCE.get();
  if (AudioManager* audio = manager ? manager->Audiomanager() : nullptr) audio->PlaySoundEffect(index);
}

void StageControl::SetResultScore(float _coin, float damagetaken, int _kill) {
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager) return;
  ModalResult& result = manager->playdata.Result;
  result.coin += _coin;
  result.damagetaken += damagetaken;
  result.kill += _kill;
}

void StageControl::onDestroyed() {
  if (INSTANCE.get() == this) INSTANCE.reset();
}

} // namespace duskrun
