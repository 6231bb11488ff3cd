// The hero takes damage: immunity, the flash, the hit sound's gate and the HUD's
// pulse; when hit points run out, the one revive offer of a stage, then death.
#include "player/PlayerMotor.h"

#include "camera/CameraControl.h"
#include "combat/HitSplash.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/RewardedAds.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEffect.h"
#include "manager/AudioManager.h"
#include "manager/GameManager.h"
#include "manager/Loading.h"
#include "player/State.h"
#include "stage/PlayerUIController.h"
#include "stage/StageControl.h"

namespace duskrun {

void PlayerMotor::Knock(Vec2, float) {
  // The hero holds its ground: knock-back is for enemies.
}

void PlayerMotor::TakenDamage(float damage, int) {
  GameManager* manager = GameManager::INSTANCE.get();
  if (isdead || isdash || (manager && manager->isvictory) || !state) return;
  if (isshield) {
    EvtSoundEffect(55);
    if (ParticleEffect* burst = shieldvfx.get()) burst->play();
    return;
  }
  state->setHp(state->hp - damage);
  StageControl* stage = StageControl::INSTANCE.get();
  if (stage) stage->SetResultScore(0.0f, damage, 0);
  if (HitSplash* flash = hitsplash.get(); flash && !flash->isplaying) flash->EvtSplash();
  if (playhitsound) {
    EvtSoundEffect(13);
    playhitsound = false;
    schedule("waithitsound", 4.0f);
  }
  // The camera shakes with the bar's pulse, so a flurry of hits shakes it once.
  if (stage && stage->hud.pulseHpBar()) {
    if (CameraControl* camera = stage->cameracontrol.get()) {
      if (state->shakecurves.size() > 1) camera->setShakeCurve(state->shakecurves[1]);
      camera->startShake(0.15f);
    }
  }
  if (state->hp <= 0.0f) {
    if (state->revivechance <= 0) ReviveMotor();
    else setIsdead(true);
    if (rb) rb->setVelocity({0.0f, 0.0f});
    movement = {};
    setInputX(0.0f);
  }
}

void PlayerMotor::setIsdead(bool value) {
  isdead = value;
  if (!value) return;
  EvtSoundEffect(25);
  GameManager* manager = GameManager::INSTANCE.get();
  if (AudioManager* audio = manager ? manager->Audiomanager() : nullptr) audio->StopMusic(true);
  if (Loading* loading = Loading::INSTANCE.get()) loading->FastFadeScreen(Color{1.0f, 0.0f, 0.0f, 0.8f}, 0.15f, 0.05f);
  if (StageControl* stage = StageControl::INSTANCE.get()) {
    stage->pools.ClearPoolingObj(0);
    stage->captions.PlayTextAnimation(2);
    if (PlayerUIController* ui = stage->hud.p_uicontroller.get()) ui->InitFirstSelect(6);
  }
  PlayerUIController::BlockSubmitKey(1);
  if (anim) anim->setTrigger(Anim::kDead);
}

void PlayerMotor::EvtDead() {
  setIsdashatk(false);
  setIsdash(false);
  if (rb) rb->setGravityScale(originalgravity);
  if (StageControl* stage = StageControl::INSTANCE.get())
    if (CameraControl* camera = stage->cameracontrol.get()) camera->stopShake();
}

void PlayerMotor::ReviveMotor() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager || !state) return setIsdead(true);
  state->waitrevive = true;
  // The blow's flash would wait out the pause: the hero is seen as itself under the offer.
  if (HitSplash* flash = hitsplash.get()) flash->endsplash();
  manager->OperationSystem(1);
  manager->DiaPopup(true, "Revive Hp", "Revive hp 50%", 1, "Close");
  // Held as members: an answer can never reach a hero that is gone.
  reviveConfirm_ = manager->OnEvtDiaConfirm.add([this] { ConfirmRevive(); });
  reviveClose_ = manager->OnEvtDiaClose.add([this] { CancelRevive(); });
  if (StageControl* stage = StageControl::INSTANCE.get()) {
    if (SceneObject* block = stage->captions.blockpanel.get()) block->setActive(true);
    if (PlayerUIController* ui = stage->hud.p_uicontroller.get()) ui->InitFirstSelect(0);
  }
  PlayerUIController::BlockSubmitKey(1);
}

void PlayerMotor::ConfirmRevive() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager) return;
  // Without a connection the manager says so and the offer stays open.
  if (!manager->CheckConnection()) return;
  Handle<PlayerMotor> self = handleAs<PlayerMotor>();
  if (RewardedAds::show([self] {
        if (PlayerMotor* hero = self.get()) hero->reviveAfterAds();
      })) {
    reviveClose_.disconnect();
    manager->DiaPopup(false);
    PlayerUIController::BlockSubmitKey(0);
    return;
  }
  reviveAfterAds();
  reviveClose_.disconnect();
  manager->DiaPopup(false);
}

void PlayerMotor::reviveAfterAds() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (!state) return;
  EvtShield(5.0f);
  state->waitrevive = false;
  if (manager) manager->OperationSystem(0);
  state->setHp(state->maxhp * 0.5f);
  state->revivechance += 1;
  reviveConfirm_.disconnect();
  reviveClose_.disconnect();
  if (StageControl* stage = StageControl::INSTANCE.get())
    if (SceneObject* block = stage->captions.blockpanel.get()) block->setActive(false);
  PlayerUIController::BlockSubmitKey(0);
}

void PlayerMotor::CancelRevive() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (state) state->waitrevive = false;
  if (manager) manager->OperationSystem(0);
  reviveConfirm_.disconnect();
  reviveClose_.disconnect();
  setIsdead(true);
}

} // namespace duskrun
