/*
 * Sets up a stage, runs its clock and events, and is where other code finds the hero, the pools
 * and the inventory. Creation claims INSTANCE, spawns the hero and fills the pools; the start then
 * collects the enemy zones and launches two loops, one on each step and one at each frame's end,
 * which raise the events others listen to. Most of the setup branches on continuedRun, which gives
 * the saved run or null for a fresh one. The score is kept in the game manager's playdata, not
 * here.
 */
#include "stage/StageControl.h"

#include "camera/CameraControl.h"
#include "combat/IHero.h"
#include "combat/StageLink.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Prefs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "manager/AudioManager.h"
#include "manager/ChangeLanguage.h"
#include "manager/GameManager.h"
#include "manager/ModelSO.h"
#include "save/SaveLoadHandler.h"
#include "save/mPlay.h"
#include "stage/FloatingJoystick.h"
#include "stage/IEnemyZone.h"
#include "stage/InventoryControl.h"
#include "stage/PlayerUIController.h"
#include "stage/WorldAnchor.h"

#include <cmath>
#include <cstdio>

namespace duskrun {

// Members of the HUD, captions, boss road and pools are listed flat, as if they were the
// controller's own. Templates and scheduled calls find them by these names, so a renamed entry
// must be changed there too.
DUSKRUN_COMPONENT(StageControl) {
  type.field("loadstage", &StageControl::loadstage)
      .field("bgm", &StageControl::bgm)
      .field("startpos", &StageControl::startpos)
      .field("cameracontrol", &StageControl::cameracontrol)
      .field("inventory", &StageControl::inventory)
      .field("inventoryfulltext", &StageControl::inventoryfulltext)
      .field("player", &StageControl::player)
      .field("isactive", &StageControl::isactive)
      .field("isbossfight", &StageControl::isbossfight)
      .field("isopeninventory", &StageControl::isopeninventory)
      .field("isopenmap", &StageControl::isopenmap)
      .field("connectcontroller", &StageControl::hud, &StageHud::connectcontroller)
      .field("kill", &StageControl::kill)
      .field("currentTime", &StageControl::currentTime)
      .field("playtime", &StageControl::playtime)
      .field("controllerObj", &StageControl::hud, &StageHud::controllerObj)
      .field("smallcooldownObj", &StageControl::hud, &StageHud::smallcooldownObj)
      .field("btncontrollers", &StageControl::hud, &StageHud::btncontrollers)
      .field("learnicons", &StageControl::hud, &StageHud::learnicons)
      .field("btninteract", &StageControl::hud, &StageHud::btninteract)
      .field("otherbtn", &StageControl::hud, &StageHud::otherbtn)
      .field("btnothersprites", &StageControl::hud, &StageHud::btnothersprites)
      .field("hpbar", &StageControl::hud, &StageHud::hpbar)
      .field("manabar", &StageControl::hud, &StageHud::manabar)
      .field("playerprofile", &StageControl::hud, &StageHud::playerprofile)
      .field("joystick", &StageControl::hud, &StageHud::joystick)
      .field("blockpanel", &StageControl::captions, &StageCaptions::blockpanel)
      .field("hpbar_animation", &StageControl::hud, &StageHud::hpbar_animation)
      .field("p_uicontroller", &StageControl::hud, &StageHud::p_uicontroller)
      .field("txtatkcount", &StageControl::hud, &StageHud::txtatkcount)
      .field("countanimation", &StageControl::hud, &StageHud::countanimation)
      .field("atkcount", &StageControl::hud, &StageHud::atkcount)
      .field("s1cooldown", &StageControl::hud, &StageHud::s1cooldown)
      .field("s2cooldown", &StageControl::hud, &StageHud::s2cooldown)
      .field("s3cooldown", &StageControl::hud, &StageHud::s3cooldown)
      .field("s4cooldown", &StageControl::hud, &StageHud::s4cooldown)
      .field("ctrsigns", &StageControl::hud, &StageHud::ctrsigns)
      .field("blackpanels", &StageControl::captions, &StageCaptions::blackpanels)
      .field("txtgroups", &StageControl::captions, &StageCaptions::txtgroups)
      .field("retryexitgroup", &StageControl::captions, &StageCaptions::retryexitgroup)
      .operation("EnableGameOverButton", &StageControl::captions, &StageCaptions::EnableGameOverButton)
      .operation("EvtOptionOperation", &StageControl::EvtOptionOperation)
      .field("modeid", &StageControl::modeid)
      .field("parallaxbg", &StageControl::parallaxbg)
      .field("enemycombatgroup", &StageControl::enemycombatgroup)
      .field("enemyrespawngroup", &StageControl::enemyrespawngroup)
      .field("enemyrespawnslist", &StageControl::enemyrespawnslist)
      .operation("PlayerAttackCount", &StageControl::hud, &StageHud::PlayerAttackCount)
      .operation("Victory", &StageControl::Victory)
      .field("bosspref", &StageControl::bossroad, &BossRoad::bosspref)
      .field("bossobj", &StageControl::bossroad, &BossRoad::bossobj)
      .operation("InitBoss", &StageControl::bossroad, &BossRoad::InitBoss)
      .operation("ReadyBoss", &StageControl::bossroad, &BossRoad::ReadyBoss)
      .operation("DisplayFightText", &StageControl::bossroad, &BossRoad::DisplayFightText)
      .operation("StartingBossFight", &StageControl::bossroad, &BossRoad::StartingBossFight)
      .operation("OtherButtonOnClick", &StageControl::OtherButtonOnClick)
      .operation("EvtSoundEffect", &StageControl::EvtSoundEffect)
      .operation("EvtShotcut", &StageControl::EvtShotcut)
      .field("phitobjs", &StageControl::pools, &StagePools::phitobjs)
      .field("EInstantiateTmp", &StageControl::pools, &StagePools::EInstantiateTmp)
      .field("EProjectileTmp", &StageControl::pools, &StagePools::EProjectileTmp)
      .field("BossProjectileTmp", &StageControl::pools, &StagePools::BossProjectileTmp)
      .field("TrapProjectileTmp", &StageControl::pools, &StagePools::TrapProjectileTmp)
      .field("edetectlist", &StageControl::pools, &StagePools::edetectlist)
      .field("confirmtarget", &StageControl::pools, &StagePools::confirmtarget)
      .operation("ClearPoolingObj", &StageControl::pools, &StagePools::clearPoolingObjOperation);
}

namespace {

// The layers below the stage (combat, camera) reach the running stage through this.
const bool kLinked = [] {
  // Set once, during static initialization. Each function looks up INSTANCE when it is called, so
  // it follows a change of stage and answers null or false while none is running.
  StageLink& link = StageLink::instance();
  link.hero = []() -> IHero* {
    StageControl* stage = StageControl::INSTANCE.get();
    return stage ? stage->hero() : nullptr;
  };
  link.nextHomingTarget = []() -> Collider* {
    StageControl* stage = StageControl::INSTANCE.get();
    return stage ? stage->pools.NextHomingTarget() : nullptr;
  };
  link.bossFight = [] {
    const StageControl* stage = StageControl::INSTANCE.get();
    return stage && stage->isbossfight;
  };
  return true;
}();

// The component of `object` that is a hero, as a handle.
Handle<IHero> heroOf(SceneObject& object) {
  // The first component that offers the hero interface wins; an object without one gives an empty
  // handle.
  for (const auto& component : object.components())
    if (Handle<IHero> hero = component->handleAs<IHero>()) return hero;
  return {};
}

} // namespace

void StageControl::onCreated() {
  // A second controller removes itself before it touches the hero, the pools or the music, so the
  // running stage is left as it was.
  if (INSTANCE && INSTANCE.get() != this) {
    object().world().destroy(&object());
    return;
  }
  INSTANCE = handleAs<StageControl>();
  if (ChangeLanguage* texts = getComponent<ChangeLanguage>())
    if (const GameManager* manager = GameManager::INSTANCE.get()) texts->TriggerChange(manager->language);
  // Read before the steps below, as continuedRun tests it and the hero, inventory and pools all
  // depend on the answer.
  loadstage = Prefs::getInt("loadstage", 0);
  setUpHero();
  // Comes after the hero is spawned and before the pools are set up; a fresh run skips it.
  if (continuedRun()) restoreInventory();
  setUpModelsAndPools();
  GameManager* manager = GameManager::INSTANCE.get();
  if (manager) hud.applyControlType(manager->controltype);
  // The music needs both a manager and its audio manager; without either the stage still runs,
  // silently.
  if (AudioManager* audio = manager ? manager->Audiomanager() : nullptr) audio->ChangeMusic(bgm);
}

IHero* StageControl::hero() const { return player.get(); }

// The pointer leads into the manager's own playdata, so it shows later changes to it and must not
// be kept beyond the manager. Both tests are needed: `loadstage` says that a continue was asked
// for, a stage id of 0 or more that there is a run to continue.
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
  // A continued run takes its character and stage from the save, not from the user's present
  // choice, which may have changed since.
  const int characterid = run ? run->characterid : manager->user.characterid;
  const int stageid = run ? run->stageid : manager->user.stageid;
  // Stage 2 is ridden: its hero is the riding template, in a fresh and a continued run.
  const bool riding = stageid == RidingStageId;
  // Character 3 loads "Player/3", or "Player/R3" when riding.
  const std::string path = std::string("Player/") + (riding ? "R" : "") + std::to_string(characterid);
  auto source = Content::instance().loadTemplate(path);
  ModelSO* model = manager->model(characterid);
  // Both are checked before anything is spawned, so a failure here leaves no half-made hero in the
  // world.
  if (!source || !model) {
    logError("stage: cannot spawn hero ", characterid, " (template \"", path, "\")");
    return;
  }
  InstantiateOptions options;
  // A continued run puts the hero where it was saved, a fresh one at the stage's start.
  options.position = run ? Vec2{run->posx, run->posy} : startpos;
  SceneObject* spawned = instantiate(object().world(), *source, options);
  Handle<IHero> spawnedHero = spawned ? heroOf(*spawned) : Handle<IHero>{};
  if (riding) {
    logError("stage: hero template \"", path, "\" is a riding hero, which this build cannot drive yet");
    return;
  }
  if (!spawnedHero) {
    logError("stage: template \"", path, "\" has no hero");
    return;
  }
  // Set before the calls below, so hero() already answers for whatever they reach.
  player = spawnedHero;
  if (run) kill = run->kill;
  spawnedHero->InitModel(*model);
  pools.FillPlayerPool(*model, characterid, false);
  // A fresh run places the camera at the start position and announces the stage. A continued one
  // hides the announcement and takes its background and camera from the save further down.
  if (!run) {
    if (cameracontrol) {
      cameracontrol->transform().setPosition(startpos);
      cameracontrol->transform().setDepth(-10.0f);
    }
    captions.PlayTextAnimation(0);
  } else {
    captions.hideStartCaption();
  }
  if (run) RestoreParallax(run->parallaxbg);
  if (run && cameracontrol) cameracontrol->IniPerspective(run->camera);
}

// Brings back what the saved run had picked up, unlocked and watched, then the stacks themselves.
// The first two lists are also written to playdata, so the manager and the inventory begin with
// the same values. All four are in place before LoadInventory runs.
void StageControl::restoreInventory() {
  InventoryControl* items = inventory.get();
  GameManager* manager = GameManager::INSTANCE.get();
  if (!items || !manager) return;
  SaveLoadHandler& save = manager->Savehandler();
  items->itempicked = save.LoadItemPicked(0);
  manager->playdata.ItemPicked = items->itempicked;
  items->itemboxunlocked = save.LoadItemPicked(1);
  manager->playdata.ItemBoxUnlock = items->itemboxunlocked;
  items->treasureunlocked = save.LoadItemPicked(2);
  items->adswatched = save.LoadItemPicked(3);
  // At once, not a moment later: a pickup taken meanwhile would land in a saved slot.
  items->LoadInventory();
}

// Loads the enemy models and pools for the run's mode and stage: from the save when continuing,
// else from the user's choice, else 0 for both when there is no manager.
void StageControl::setUpModelsAndPools() {
  GameManager* manager = GameManager::INSTANCE.get();
  const mPlay* run = continuedRun();
  const int mode = run ? run->modeid : (manager ? manager->user.modeid : 0);
  const int stageid = run ? run->stageid : (manager ? manager->user.stageid : 0);
  // Kept, so whatever plays by difficulty later (the enemies' first-attack delays)
  // reads the same one the models were loaded for.
  modeid = static_cast<std::uint8_t>(mode);
  // The pools only tell mode 0 from the rest: modes 1 and 2 both pass true, while `modeid` keeps
  // the exact number.
  pools.SetUpModelsAndPools(mode != 0, stageid);
}

// Saved entries are matched to layers by child order, so reordering the layers in a stage template
// would give old saves the wrong positions.
void StageControl::RestoreParallax(const std::vector<mParallaxBG>& entries) {
  SceneObject* group = parallaxbg.get();
  if (!group) return;
  const auto& layers = group->transform().children();
  if (entries.size() > layers.size())
    logWarning("stage: the save has ", entries.size(), " background layers, the stage ", layers.size(),
               "; the extra entries are skipped");
  // Stops at the shorter list: with 5 entries and 3 layers two entries are dropped, with 2 entries
  // and 3 layers the third layer stays where the template put it.
  for (size_t i = 0; i < entries.size() && i < layers.size(); ++i) {
    layers[i]->setPosition({entries[i].posx, entries[i].posy});
    layers[i]->setDepth(entries[i].posz);
  }
}

void StageControl::onStart() {
  // Must be true before the loops are started, as each ends for good the first time it finds this
  // false.
  isactive = true;
  // The map has built the zones by now (it builds after this controller is created).
  CollectEnemyZones();
  if (GameManager* manager = GameManager::INSTANCE.get()) {
    // A continued run carries on the tally it saved; a fresh one starts from nothing.
    if (continuedRun()) {
      // The saved zone states go onto the zones collected above, so this cannot come before
      // CollectEnemyZones.
      RestoreEnemyZones(manager->playdata.ERespawn);
      RestoreCombatZones(manager->playdata.ECombat);
      manager->FetchResultScore();
    } else {
      // Playdata belongs to the manager, so an earlier run's score could still be in it.
      manager->playdata.Result = ModalResult{};
    }
  }
  startSequence(mainMovementLoop());
  startSequence(endOfFrameLoop());
  hud.start();
  // 255 has no element, so play begins with nothing selected.
  if (PlayerUIController* ui = hud.p_uicontroller.get()) ui->InitFirstSelect(255);
}

// Raises the movement event once per step, then advances the clock. The flag is tested after the
// wait, so clearing `isactive` ends the loop before another event goes out; setting it again does
// not bring the loop back.
Sequence StageControl::mainMovementLoop() {
  for (;;) {
    co_await nextStep();
    if (!isactive) co_return;
    EvtMainMovement.invoke();
    RunTimer();
  }
}

// The same pattern at the end of each frame, for listeners that must run after the frame's other
// work.
Sequence StageControl::endOfFrameLoop() {
  for (;;) {
    co_await endOfFrame();
    if (!isactive) co_return;
    EvtEndOfFrame.invoke();
  }
}

// Adds one fixed step to the run's time and rewrites the clock text. Time stands still once the
// hero is dead or the stage is won, so `playtime` keeps the final value that Victory saves. A
// missing hero or manager does not stop it.
void StageControl::RunTimer() {
  const IHero* current = hero();
  const GameManager* manager = GameManager::INSTANCE.get();
  if ((current && current->Isdead()) || (manager && manager->isvictory)) return;
  currentTime += Engine::current().time().fixedDeltaTime;
  // Hours of the day: a run past a day wraps, as the clock text always did.
  const long total = static_cast<long>(std::floor(currentTime));
  char text[16];
  // 3725.6 seconds are floored to 3725 and read "01:02:05"; 90000 seconds, which is 25 hours, read
  // "01:00:00". The text needs 9 characters with its end mark, so the buffer has room.
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", (total / 3600) % 24, (total / 60) % 60, total % 60);
  playtime = text;
}

// Passes the interact button on to whatever is listening. The press is ignored while the hero is
// dead or already interacting, and while the inventory, the map or a pause is open.
void StageControl::OtherButtonOnClick() {
  IHero* current = hero();
  const GameManager* manager = GameManager::INSTANCE.get();
  if ((current && (current->interacting() || current->Isdead())) || isopeninventory ||
      (manager && manager->ispause) || isopenmap)
    return;
  // With no listener the hero must not be marked as interacting, or later presses would be refused
  // although nothing had begun.
  if (OnEvtOtherClick.empty()) return;
  OnEvtOtherClick.invoke();
  // Marked after the listeners have run; from here further presses are ignored until the mark is
  // taken off.
  if (current) current->setInteracting(true);
}

void StageControl::EvtSoundEffect(int index) {
  GameManager* manager = GameManager::INSTANCE.get();
  if (AudioManager* audio = manager ? manager->Audiomanager() : nullptr) audio->PlaySoundEffect(index);
}

// The index names the quick slot; the inventory decides what using it means.
void StageControl::EvtShotcut(int index) {
  if (InventoryControl* items = inventory.get()) items->EvtUseShotcut(index);
}

// The coins are pooled by the inventory, so a stage without one gives null and callers must allow
// for that.
SceneObject* StageControl::VCoinPooling(Vec2 point, Vec2 pointoffset) {
  InventoryControl* items = inventory.get();
  return items ? items->VCoinPooling(point, pointoffset) : nullptr;
}

SceneObject* StageControl::VCoinPooling(const Transform& point, Vec2 pointoffset) {
  return VCoinPooling(point.position(), pointoffset);
}

// Shows the message above the hero and returns true only when this call started it. A call while
// its animation is still playing returns false and leaves it alone, so repeated pickups do not
// restart it. Without an Animator that test cannot hold, and each call shows the message anew.
bool StageControl::ShowInventoryFull() {
  SceneObject* message = inventoryfulltext.get();
  if (!message) return false;
  auto* animation = message->getComponent<Animator>();
  if (message->activeSelf() && animation && animation->currentState().isName(kInventoryFullText)) return false;
  message->setActive(true);
  if (GameManager* manager = GameManager::INSTANCE.get())
    manager->ChangeLanguageText(message->getComponentInChildren<UIText>(true), "Inventory Full", manager->language);
  // Placed once, from the hero's position at this moment plus a fixed height. With no hero or no
  // anchor the message stays where it was.
  if (IHero* current = hero())
    if (auto* anchor = message->getComponent<WorldAnchor>())
      anchor->placeAt(current->heroTransform().position() + Vec2{0.0f, kInventoryFullHeight});
  if (animation) animation->play(kInventoryFullText);
  return true;
}

// Adds to the tally despite its name: with 12 coins banked, a call with 5, 0 and 0 makes 17 and
// leaves damage and kills alone. Callers therefore pass only what is new, never a total.
void StageControl::SetResultScore(float _coin, float damagetaken, int _kill) {
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager) return;
  ModalResult& result = manager->playdata.Result;
  result.coin += _coin;
  result.damagetaken += damagetaken;
  result.kill += _kill;
}

// Ends the boss fight first, so the stage link stops reporting one. The caption and sound play
// even without a manager; stopping the music and saving the win need it.
void StageControl::Victory() {
  isbossfight = false;
  captions.PlayTextAnimation(1);
  EvtSoundEffect(24);
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager) return;
  if (AudioManager* audio = manager->Audiomanager()) audio->StopMusic(true);
  // `playtime` is the clock text as RunTimer last wrote it, and `loadstage` tells the save whether
  // the run was a continued one.
  manager->SaveVictory(static_cast<std::uint8_t>(loadstage), playtime);
}

void StageControl::EvtOptionOperation(int opt) {
  // The pause menu and its dialogs are not in the game yet: say what was asked for, so
  // the game-over buttons and the checkpoint are seen to reach here.
  logInfo("stage: option ", opt, " (", opt == 0 ? "quit" : opt == 1 ? "restart" : opt == 3 ? "save" : "other",
          ") pressed; the in-stage menus will answer it");
}

void StageControl::onDestroyed() {
  // A duplicate removed in onCreated also comes through here, and must not clear the handle of the
  // stage that is running.
  if (INSTANCE.get() == this) INSTANCE.reset();
}

} // namespace duskrun
