/*
 * Takes the stage from the boss warning to the running fight, one method per step. InitBoss builds
 * the boss inactive and fills its pools, PrepareBoss places and shows it, ReadyBoss readies it,
 * and DisplayFightText schedules StartingBossFight. The steps share the boss handle, its
 * IBossRespawn pointer and the stage's parts.
 */
#include "stage/BossRoad.h"

#include "combat/IBossRespawn.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "manager/AudioManager.h"
#include "manager/GameManager.h"
#include "stage/InventoryControl.h"
#include "stage/StageControl.h"

namespace duskrun {

void BossRoad::InitBoss() {
  GameManager* manager = GameManager::INSTANCE.get();
  StageHud& hud = stage_.hud;
  // Only the touch layout has its controls hidden; StartingBossFight shows them again under the
  // same test.
  if (manager && manager->controltype == 0 && hud.controllerObj) hud.controllerObj->setActive(false);
  if (AudioManager* audio = manager ? manager->Audiomanager() : nullptr) audio->ChangeMusic(2);
  stage_.EvtSoundEffect(26);
  // A boss that is still alive is not built twice if this runs again.
  if (!bossobj && bosspref) {
    InstantiateOptions options;
    // A provisional place: PrepareBoss moves the boss before showing it.
    options.position = stage_.transform().position();
    if (SceneObject* boss = instantiate(stage_.object().world(), *bosspref.get(), options)) {
      bossobj = boss;
      resboss = boss->getComponent<IBossRespawn>();
      // The boss gets its data while still active, and is switched off only afterwards.
      if (resboss && stage_.pools.bossSO) resboss->InitRespawn(*stage_.pools.bossSO);
      boss->setActive(false);
    }
  } else if (!bosspref) {
    logWarning("stage: no boss template; the boss road runs without a boss");
  }
  // Emptied before FillBossProjectilePool below, which would otherwise have its new projectiles
  // cleared too.
  stage_.pools.EmptyPoolsForBoss();
  // Floating coins go with the enemies that dropped them.
  if (InventoryControl* items = stage_.inventory.get()) items->ClearVCoin();
  // The bars close in for the warning.
  stage_.captions.MoveBlackPanels({0.0f, 1.0f}, {0.0f, -1.0f}, 800.0f);
  stage_.captions.PlayTextAnimation(3);
  stage_.pools.FillBossProjectilePool();
  stage_.isbossfight = true;
}

void BossRoad::PrepareBoss(Vec2 pos) {
  if (SceneObject* boss = bossobj.get()) {
    // Moved while inactive, so the boss never shows at its provisional place.
    boss->transform().setPosition(pos);
    boss->transform().setDepth(0.0f);
    boss->setActive(true);
  }
}

void BossRoad::ReadyBoss() {
  // resboss is a raw pointer that does not go null with the boss; the handle tells whether the
  // object still exists.
  if (resboss && bossobj) resboss->ReadyBossFight();
  // What the stage lists to go once the fight is readied (a DestroyOnBoss beside the
  // controller, when the stage has one).
  stage_.object().sendMessage(kDestroyOnBoss);
}

void BossRoad::DisplayFightText() {
  const GameManager* manager = GameManager::INSTANCE.get();
  // Caption 3 is the warning InitBoss played; it goes before caption 4 starts.
  if (SceneObject* warning = stage_.captions.caption(manager ? manager->language : 0, 3)) warning->setActive(false);
  stage_.captions.PlayTextAnimation(4);
  // Scheduled by name, so the text must match the registered operation.
  stage_.schedule("StartingBossFight", 2.8f);
}

void BossRoad::StartingBossFight() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (AudioManager* audio = manager ? manager->Audiomanager() : nullptr) {
    audio->ChangeMusic(3);
    audio->StopSoundEffect(true);
  }
  // Sends the bars back out at the speed they came in.
  stage_.captions.MoveBlackPanels({0.0f, 260.0f}, {0.0f, -260.0f}, 800.0f);
  StageHud& hud = stage_.hud;
  if (manager && manager->controltype == 0 && hud.controllerObj) hud.controllerObj->setActive(true);
  if (resboss && bossobj) resboss->StartBossFight();
}

} // namespace duskrun
