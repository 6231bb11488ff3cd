#include "player/PlayerMotor.h"

#include "camera/CameraControl.h"
#include "combat/HitSplash.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/UIInputModule.h"
#include "engine/platform/RewardedAds.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEffect.h"
#include "player/ModelSO.h"
#include "player/PlayerController.h"
#include "player/PlayerUIController.h"
#include "player/State.h"
#include "shell/AudioManager.h"
#include "shell/GameManager.h"
#include "shell/Loading.h"
#include "stage/StageControl.h"
#include "stage/TutorialCls.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace duskrun {

DUSKRUN_COMPONENT(PlayerMotor) {
  type.field("controller", &PlayerMotor::controller)
      .field("state", &PlayerMotor::state)
      .field("rb", &PlayerMotor::rb)
      .field("cap", &PlayerMotor::cap)
      .field("anim", &PlayerMotor::anim)
      .field("blocklayer", &PlayerMotor::blocklayer)
      .field("chks", &PlayerMotor::chks)
      .field("layerchks", &PlayerMotor::layerchks)
      .field("chkradius", &PlayerMotor::chkradius)
      .field("movement", &PlayerMotor::movement)
      .field("inputX", &PlayerMotor::inputX)
      .field("scaleX", &PlayerMotor::scaleX)
      .field("originalgravity", &PlayerMotor::originalgravity)
      .field("isblockpush", &PlayerMotor::isblockpush)
      .field("isdoublejump", &PlayerMotor::isdoublejump)
      .field("iswalljump", &PlayerMotor::iswalljump)
      .field("walljumpPow", &PlayerMotor::walljumpPow)
      .field("isdash", &PlayerMotor::isdash)
      .field("isdashatk", &PlayerMotor::isdashatk)
      .field("lockwallslide", &PlayerMotor::lockwallslide)
      .field("iswallslide", &PlayerMotor::iswallslide)
      .field("timetodash", &PlayerMotor::timetodash)
      .field("dashtime", &PlayerMotor::dashtime)
      .field("dashdir", &PlayerMotor::dashdir)
      .field("dashpos", &PlayerMotor::dashpos)
      .field("isatking", &PlayerMotor::isatking)
      .field("isskilling", &PlayerMotor::isskilling)
      .field("isonair", &PlayerMotor::isonair)
      .field("startbossfight", &PlayerMotor::startbossfight)
      .field("bossfightdir", &PlayerMotor::bossfightdir)
      .field("walljumptime", &PlayerMotor::walljumptime)
      .field("walljumpDir", &PlayerMotor::walljumpDir)
      .field("walljumpcounter", &PlayerMotor::walljumpcounter)
      .field("atkpush", &PlayerMotor::atkpush)
      .field("pushindex", &PlayerMotor::pushindex)
      .field("droppow", &PlayerMotor::droppow)
      .field("atkdrop", &PlayerMotor::atkdrop)
      .field("gethook", &PlayerMotor::gethook)
      .field("atkpoint", &PlayerMotor::atkpoint)
      .field("inputreceive", &PlayerMotor::inputreceive)
      .field("shield", &PlayerMotor::shield)
      .field("shieldvfx", &PlayerMotor::shieldvfx)
      .field("hitsplash", &PlayerMotor::hitsplash)
      .field("defendtime", &PlayerMotor::defendtime)
      .field("isdead", &PlayerMotor::isdead)
      .field("playhitsound", &PlayerMotor::playhitsound)
      .field("isshield", &PlayerMotor::isshield)
      .field("canreceiveinput", &PlayerMotor::canreceiveinput)
      .field("alreadyair", &PlayerMotor::alreadyair)
      .field("aircombostep", &PlayerMotor::aircombostep)
      .field("skillno", &PlayerMotor::skillno)
      .field("attackspeed", &PlayerMotor::attackspeed)
      .property("Movement", &PlayerMotor::Movement, &PlayerMotor::setMovement)
      .property("InputX", &PlayerMotor::InputX, &PlayerMotor::setInputX)
      .property("ScaleX", &PlayerMotor::ScaleX, &PlayerMotor::setScaleX)
      .property("Isdash", &PlayerMotor::Isdash, &PlayerMotor::setIsdash)
      .property("Isdashatk", &PlayerMotor::Isdashatk, &PlayerMotor::setIsdashatk)
      .property("Iswallslide", &PlayerMotor::Iswallslide, &PlayerMotor::setIswallslide)
      .property("Skillno", &PlayerMotor::Skillno, &PlayerMotor::setSkillno)
      .property("Gethook", &PlayerMotor::Gethook, &PlayerMotor::setGethook)
      .property("Attackspeed", &PlayerMotor::Attackspeed, &PlayerMotor::setAttackspeed)
      .operation("BoundryPosition", &PlayerMotor::BoundryPosition)
      .operation("StopInTutorial", &PlayerMotor::StopInTutorial)
      .operation("OneWayPlatformDrop", &PlayerMotor::OneWayPlatformDrop)
      .operation("EvtDead", &PlayerMotor::EvtDead)
      .operation("VictoryLoad", &PlayerMotor::VictoryLoad)
      .operation("EvtSaveCheckPoint", &PlayerMotor::EvtSaveCheckPoint)
      .operation("EvtAttack", &PlayerMotor::EvtAttack)
      .operation("EvtSkillAttack", &PlayerMotor::EvtSkillAttack)
      .operation("SetShakePow", &PlayerMotor::SetShakePow)
      .operation("EvtShakeCamera", &PlayerMotor::EvtShakeCamera)
      .operation("EvtSoundEffect", &PlayerMotor::EvtSoundEffect)
      .operation("AtkPushPow", &PlayerMotor::AtkPushPow)
      .operation("StopAtkPush", &PlayerMotor::StopAtkPush)
      .operation("AttackDrop", &PlayerMotor::AttackDrop)
      .operation("StartOnAirCombo", &PlayerMotor::StartOnAirCombo)
      .operation("StartOnAirSkill", &PlayerMotor::StartOnAirSkill)
      .operation("EvtFallGun", &PlayerMotor::EvtFallGun)
      .operation("EvtShield", &PlayerMotor::EvtShield)
      .operation("setDefendTime", &PlayerMotor::setDefendTime)
      .operation("StopShield", &PlayerMotor::StopShield)
      .operation("PlaySkill", &PlayerMotor::PlaySkill)
      .operation("waithitsound", &PlayerMotor::waithitsound)
      .operation("ConfirmRevive", &PlayerMotor::ConfirmRevive)
      .operation("CancelRevive", &PlayerMotor::CancelRevive);
}

namespace {

float signOf(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

Vec2 normalised(Vec2 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  return length > 0.0f ? Vec2{v.x / length, v.y / length} : Vec2{};
}

} // namespace

bool PlayerMotor::probe(int index) const {
  const SceneObject* point = chks[static_cast<size_t>(index)].get();
  if (!point) return false;
  const int hits = Physics::overlapCircleAll(point->transform().position(), chkradius[static_cast<size_t>(index)],
                                             probehits_, layerchks[static_cast<size_t>(index)], false);
  // What the body passes through (a one-way platform being dropped through) holds
  // nothing: the hero falls from the first frame, and no jump starts from it.
  const CapsuleCollider* body = cap.get();
  for (int i = 0; i < hits; ++i)
    if (!body || !Physics::isIgnoringCollision(*body, *probehits_[static_cast<size_t>(i)])) return true;
  return false;
}

bool PlayerMotor::isground() const { return probe(0); }
bool PlayerMotor::iswall() const { return probe(1); }

void PlayerMotor::setMovement(Vec2 value) {
  movement = {signOf(value.x), value.y};
  setInputX(signOf(value.x));
}

void PlayerMotor::setInputX(float value) {
  inputX = value;
  if (Animator* animator = anim.get()) {
    const float vy = rb ? rb->velocity().y : 0.0f;
    // Only the way the body moves now counts: a fall left over from standing must not
    // turn a take-off into a fall for a frame, nor a rise the start of a fall.
    if (vy < 0.0f) {
      animator->setTrigger("Fall");
      animator->resetTrigger("Jump");
    } else if (vy > 0.0f) {
      animator->setTrigger("Jump");
      animator->resetTrigger("Fall");
    }
    animator->setFloat("Motor", std::fabs(value), 0.01f, Engine::current().time().deltaTime);
    animator->setBool("IsGround", isground());
  }
  if (isskilling || isdashatk || isdead) return;
  if (value > 0.0f) setScaleX(1.0f);
  else if (value < 0.0f) setScaleX(-1.0f);
}

void PlayerMotor::setScaleX(float value) {
  scaleX = value;
  if (inputX == 0.0f || isdash || iswalljump || isskilling || isdashatk || isdead) return;
  Vec2 scale = transform().localScale();
  scale.x = std::fabs(scale.x) * value;
  transform().setLocalScale(scale);
}

void PlayerMotor::setIsdash(bool value) {
  isdash = value;
  if (anim) anim->setBool("Dashing", value);
}

void PlayerMotor::setIsdashatk(bool value) {
  isdashatk = value;
  if (anim) anim->setBool("DashAtk", value);
}

void PlayerMotor::setIswallslide(bool value) {
  iswallslide = value;
  if (anim) anim->setBool("IsWallSlide", value);
  if (value) {
    iswalljump = false;
    walljumpDir = -signOf(transform().localScale().x);
    walljumpcounter = walljumptime;
    if (controller) controller->cancelScheduled("StopWallJump");
  } else {
    walljumpcounter -= Engine::current().time().deltaTime;
  }
}

void PlayerMotor::setSkillno(int value) {
  skillno = value;
  if (anim) anim->setInt("SkillNo", value);
}

void PlayerMotor::setGethook(bool value) {
  gethook = value;
  if (anim) anim->setBool("IsHook", value);
}

void PlayerMotor::setAttackspeed(float value) {
  attackspeed = value;
  if (anim) anim->setFloat("AttackSpeed", value);
}

void PlayerMotor::InitModel(const ModelSO& model) {
  if (!state) return;
  state->InitState(model);
  if (anim) anim->setFloat("AttackSpeed", state->defend);
}

void PlayerMotor::onUpdate() {
  if (isdead || startbossfight) return;
  if (anim) {
    const AnimatorStateInfo info = anim->currentState();
    isskilling = info.isTag("IsSkilling");
    isatking = info.isTag("IsAttacking");
  }
  if (state && state->id == 0) isblockpush = probe(2);
  if (state) state->RegenerateMana();
  if (!isdash && !isdashatk) wallSlideCheck();
  const bool grounded = isground();
  if (grounded && aircombostep > 0) {
    aircombostep = 0;
    isonair = false;
    alreadyair = false;
    // A hover the hero came down through ends here; its end must not mark the next
    // fall's air combo as used.
    if (hoverSequence_) {
      stopSequence(hoverSequence_);
      hoverSequence_ = 0;
      if (rb) rb->setGravityScale(originalgravity);
    }
  }
  if (grounded && atkdrop) atkdrop = false;
  if (SceneObject* platform = risingthrough_.get(); platform && grounded && restsOn(risingthroughcollider_.get())) {
    risingthrough_ = nullptr;
    standOnOneWayPlatform(*platform, risingthroughcollider_.get());
  }
  if (controller) controller->Move();
}

void PlayerMotor::wallSlideCheck() {
  const bool wall = iswall();
  const bool airborne = !isground();
  if (lockwallslide) {
    if (wall && airborne && !isskilling) {
      setIswallslide(true);
    } else {
      lockwallslide = false;
      setIswallslide(false);
    }
  } else if (wall && airborne && inputX != 0.0f && !isskilling) {
    lockwallslide = true;
  }
}

void PlayerMotor::applyDashVelocity(float speed) {
  const Vec2 direction = normalised(dashdir);
  dashpos = {direction.x * speed, direction.y * speed};
  dashraycastblock = Physics::raycast(transform().position(), direction, 1.0f, blocklayer, false);
  // Against a blocker the dash backs off slowly instead of carrying the hero through it.
  if (dashraycastblock) dashpos = normalised(dashraycastblock.normal);
  rb->setVelocity(dashpos);
}

void PlayerMotor::onFixedUpdate() {
  if (isdead || !rb) return;
  const Vec2 v = rb->velocity();
  if (isdash) return applyDashVelocity(27.0f);
  if (isdashatk) return applyDashVelocity(35.0f);
  if (iswallslide) {
    // The step adds its gravity after this, so the cap leaves room for it: the body
    // never falls faster than 1 unit/s once the step is done.
    const float stepGravity = Physics::gravity().y * rb->gravityScale() * Engine::current().time().fixedDeltaTime;
    return rb->setVelocity({v.x, std::max(v.y, -1.0f - stepGravity)});
  }
  if (iswalljump) return rb->setVelocity({walljumpDir * walljumpPow.x, walljumpPow.y});
  if (atkpush) {
    if (isblockpush && !isskilling) return;
    if (state && pushindex >= 0 && pushindex < static_cast<int>(state->epush.size())) {
      const AtkPush& push = state->epush[static_cast<size_t>(pushindex)];
      const Vec2 direction = normalised({scaleX * push.pow.x, push.pow.y});
      rb->setVelocity({direction.x * push.speedpush, direction.y * push.speedpush});
    }
    return;
  }
  if (atkdrop && !isground()) return rb->setVelocity({0.0f, droppow});
  if (startbossfight) {
    const float direction = static_cast<float>((bossfightdir > 0) - (bossfightdir < 0));
    movement.x = direction;
    setInputX(direction);
  } else if (isatking || isskilling || isonair || gethook) {
    return rb->setVelocity({0.0f, 0.0f});
  }
  const float speed = state ? state->speed : 0.0f;
  rb->setVelocity({movement.x * speed * Engine::current().time().fixedDeltaTime, v.y});
}

void PlayerMotor::JumpRequest() {
  if (!rb || !state) return;
  if (isdash) {
    rb->setGravityScale(originalgravity);
    setIsdash(false);
  }
  const bool grounded = isground();
  const bool free = !iswallslide && !isatking && !isskilling;
  if (grounded && free) {
    rb->setVelocity({0.0f, 0.0f});
    rb->addForce({0.0f, state->jumpforce}, ForceMode::Impulse);
    isdoublejump = true;
    alreadyair = false;
    return;
  }
  if (!grounded && isdoublejump && free) {
    rb->setVelocity({0.0f, 0.0f});
    rb->addForce({0.0f, state->jumpforce}, ForceMode::Impulse);
    isdoublejump = false;
    return;
  }
  if (walljumpcounter > 0.0f) {
    if (StageControl* stage = StageControl::INSTANCE.get()) stage->EvtSoundEffect(42);
    // The slide ends with the jump, not at the next frame: its rule comes first in the
    // step and would take the kick's first step.
    lockwallslide = false;
    if (iswallslide) setIswallslide(false);
    iswalljump = true;
    walljumpcounter = 0.0f;
    Vec2 scale = transform().localScale();
    if (signOf(scale.x) != walljumpDir) {
      const float old = scale.x;
      scale.x = -scale.x;
      transform().setLocalScale(scale);
      scaleX = old < 0.0f ? 1.0f : -1.0f;
      setScaleX(scaleX);
    }
    if (controller) controller->schedule("StopWallJump", 0.14f);
  }
}

void PlayerMotor::DashRequest() {
  if (!state || !controller) return;
  const double now = Engine::current().time().time;
  if (!(now > timetodash) || state->mana < 0.5f) return;
  if (StageControl* stage = StageControl::INSTANCE.get()) stage->EvtSoundEffect(4);
  state->SpendMana(0.5f);
  setIsdash(true);
  controller->stopSequence(dashSequence_);
  dashSequence_ = controller->startSequence(Dashing(0));
  timetodash = static_cast<float>(now + 1.0 / dashtime);
}

Sequence PlayerMotor::Dashing(int type) {
  if (type != 0 && type != 1) co_return;
  dashdir = {transform().localScale().x, 0.0f};
  if (rb) rb->setGravityScale(0.0f);
  co_await waitSeconds(type == 0 ? 0.25f : 0.22f);
  dashdir = {};
  if (rb) rb->setGravityScale(originalgravity);
  if (type == 0) setIsdash(false);
  else setIsdashatk(false);
}

void PlayerMotor::BoundryPosition() {
  if (!state) return;
  Vec2 position = transform().position();
  position.x = std::clamp(position.x, state->min, state->max);
  transform().setPosition(position);
  transform().setDepth(0.0f);
  // This runs before the step: the run velocity must not carry the hero past the
  // bound either, or it would stand one step's run outside it.
  if (rb) {
    const float step = Engine::current().time().fixedDeltaTime;
    Vec2 v = rb->velocity();
    v.x = std::clamp(v.x, (state->min - position.x) / step, (state->max - position.x) / step);
    rb->setVelocity(v);
  }
}

void PlayerMotor::StopInTutorial() {
  if (rb) rb->setVelocity({0.0f, 0.0f});
  movement = {};
  setInputX(0.0f);
}

void PlayerMotor::OneWayPlatformDrop() { startSequence(OneWayDropMotor()); }

Sequence PlayerMotor::OneWayDropMotor() {
  Handle<Collider> platform = currentonewayplatform;
  Handle<CapsuleCollider> capsule = cap;
  if (!platform || !capsule) co_return;
  Physics::ignoreCollision(*capsule, *platform, true);
  co_await waitSeconds(0.8f);
  if (platform && capsule) Physics::ignoreCollision(*capsule, *platform, false);
}

namespace {

// A hint zone's number is its object's name ("3"); anything else is a content slip.
bool hintNumber(const SceneObject& zone, std::uint8_t& number) {
  const std::string& name = zone.name();
  unsigned value = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (error != std::errc{} || end != name.data() + name.size() || value > 255) {
    logWarning("hint zone \"", zone.path(), "\": its name must be the hint's number (0 to 255)");
    return false;
  }
  number = static_cast<std::uint8_t>(value);
  return true;
}

} // namespace

void PlayerMotor::onTriggerEnter(Collider& other) {
  if (isdead) return;
  SceneObject& zone = other.object();
  StageControl* stage = StageControl::INSTANCE.get();
  if (zone.compareTag("Tutorial")) {
    std::uint8_t page = 0;
    TutorialCls* hints = TutorialCls::INSTANCE.get();
    if (hints && state && hintNumber(zone, page)) {
      // Gamepad play has its own hint sets, after the touch sets of both heroes.
      const int set = state->id + (stage && stage->connectcontroller ? 2 : 0);
      hints->FadeInTutorial(static_cast<std::uint8_t>(set), page);
    }
  } else if (zone.compareTag("CheckPoint")) {
    const Vec2 at = zone.transform().position();
    offerInteraction(0, {at.x + 2.0f, at.y}, [this] { EvtSaveCheckPoint(); });
  } else if (zone.compareTag("BossZone")) {
    startbossfight = true;
    bossfightdir = (!zone.name().empty() && zone.name().back() == '0') ? -1 : 1;
    if (stage) stage->InitBoss();
    // Used once: the walk-in and the boss set-up must not run again.
    zone.world().destroy(&zone);
  } else if (zone.compareTag("BossFight")) {
    startbossfight = false;
    if (stage) stage->ReadyBoss();
    zone.world().destroy(&zone);
  } else if (zone.compareTag("TestVictory")) {
    GameManager* manager = GameManager::INSTANCE.get();
    if (stage) stage->Victory();
    if (manager) manager->isvictory = true;
    schedule("VictoryLoad", 5.0f);
    zone.world().destroy(&zone);
  } else if (zone.compareTag("WorldBound")) {
    // Fallen out of the world: no revive, as there is nowhere to come back to, and the
    // body stops where it fell instead of falling for ever.
    if (rb) {
      rb->setVelocity({0.0f, 0.0f});
      rb->setSimulated(false);
    }
    if (state) state->setHp(0.0f);
    setIsdead(true);
  }
}

void PlayerMotor::onTriggerExit(Collider& other) {
  if (isdead) return;
  SceneObject& zone = other.object();
  if (zone.compareTag("Tutorial")) {
    if (TutorialCls* hints = TutorialCls::INSTANCE.get()) hints->FadeOutTutorial();
  } else if (zone.compareTag("CheckPoint")) {
    withdrawInteraction(0);
  }
}

void PlayerMotor::EvtSaveCheckPoint() {
  StageControl* stage = StageControl::INSTANCE.get();
  if (!stage) return;
  stage->EvtOptionOperation(3);
  // The save question pauses play while it is asked; no question, no pause, so the
  // player is never left in a frozen stage.
  GameManager* manager = GameManager::INSTANCE.get();
  if (manager && manager->isDialogOpen()) manager->OperationSystem(1);
}

// ---- damage, death and the revive ----------------------------------------------------

namespace {

void playSound(int index) {
  if (StageControl* stage = StageControl::INSTANCE.get()) stage->EvtSoundEffect(index);
}

void setSubmit(bool on) {
  if (InputSystem* input = InputSystem::current()) {
    UIInputModule& module = input->uiModule();
    module.setSubmit(on ? module.defaultSubmit() : nullptr);
  }
}

} // namespace

void PlayerMotor::Knock(Vec2, float) {
  // The hero holds its ground: knock-back is for enemies.
}

void PlayerMotor::TakenDamage(float damage, int) {
  GameManager* manager = GameManager::INSTANCE.get();
  if (isdead || isdash || (manager && manager->isvictory) || !state) return;
  if (isshield) {
    playSound(55);
    if (ParticleEffect* burst = shieldvfx.get()) burst->play();
    return;
  }
  state->setHp(state->hp - damage);
  StageControl* stage = StageControl::INSTANCE.get();
  if (stage) stage->SetResultScore(0.0f, damage, 0);
  if (HitSplash* flash = hitsplash.get(); flash && !flash->isplaying) flash->EvtSplash();
  if (playhitsound) {
    playSound(13);
    playhitsound = false;
    schedule("waithitsound", 4.0f);
  }
  if (stage) {
    Animator* pulse = stage->hpbar_animation.get();
    CameraControl* camera = stage->cameracontrol.get();
    const bool pulsing = pulse && pulse->currentState().isTag("Pulse");
    if (!pulsing) {
      if (pulse) pulse->setTrigger("Pulse");
      if (camera && state->shakecurves.size() > 1) camera->setShakeCurve(state->shakecurves[1]);
      if (camera) camera->startShake(0.15f);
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
  playSound(25);
  GameManager* manager = GameManager::INSTANCE.get();
  if (AudioManager* audio = manager ? manager->Audiomanager() : nullptr) audio->StopMusic(true);
  if (Loading* loading = Loading::INSTANCE.get()) loading->FastFadeScreen(Color{1.0f, 0.0f, 0.0f, 0.8f}, 0.15f, 0.05f);
  if (StageControl* stage = StageControl::INSTANCE.get()) {
    stage->ClearPoolingObj(0);
    stage->PlayTextAnimation(2);
    if (PlayerUIController* ui = stage->p_uicontroller.get()) ui->InitFirstSelect(6);
  }
  setSubmit(true);
  if (anim) anim->setTrigger("Dead");
}

void PlayerMotor::VictoryLoad() {
  Loading* loading = Loading::INSTANCE.get();
  if (!loading) return;
  loading->ChangeMusicOnload(true, true, 4);
  loading->StartLoadingGame(1, -1, false);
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
  manager->OnEvtDiaConfirm.removeKey(this);
  manager->OnEvtDiaClose.removeKey(this);
  manager->OnEvtDiaConfirm.add([this] { ConfirmRevive(); }, this);
  manager->OnEvtDiaClose.add([this] { CancelRevive(); }, this);
  if (StageControl* stage = StageControl::INSTANCE.get()) {
    if (SceneObject* block = stage->blockpanel.get()) block->setActive(true);
    if (PlayerUIController* ui = stage->p_uicontroller.get()) ui->InitFirstSelect(0);
  }
  setSubmit(true);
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
    manager->OnEvtDiaClose.removeKey(this);
    manager->DiaPopup(false);
    setSubmit(false);
    return;
  }
  reviveAfterAds();
  manager->OnEvtDiaClose.removeKey(this);
  manager->DiaPopup(false);
}

void PlayerMotor::reviveAfterAds() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (!state) return;
  object().sendMessage("EvtShield", OpArg(5.0f));
  state->waitrevive = false;
  if (manager) manager->OperationSystem(0);
  state->setHp(state->maxhp * 0.5f);
  state->revivechance += 1;
  if (manager) {
    manager->OnEvtDiaConfirm.removeKey(this);
    manager->OnEvtDiaClose.removeKey(this);
  }
  if (StageControl* stage = StageControl::INSTANCE.get())
    if (SceneObject* block = stage->blockpanel.get()) block->setActive(false);
  setSubmit(false);
}

void PlayerMotor::CancelRevive() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (state) state->waitrevive = false;
  if (manager) {
    manager->OperationSystem(0);
    manager->OnEvtDiaConfirm.removeKey(this);
    manager->OnEvtDiaClose.removeKey(this);
  }
  setIsdead(true);
}

void PlayerMotor::onContactEnter(const Collision& collision) {
  SceneObject* other = collision.object;
  if (!other) return;
  if (other->compareTag("DeadZone")) {
    TakenDamage(20.0f);
    return;
  }
  if (other->compareTag("OneWayPlatform")) {
    // Met on the way up through it, it is not stood on yet; the hero may still come to
    // rest on it while touching (see onUpdate).
    if (!restsOn(collision.collider)) {
      risingthrough_ = other;
      risingthroughcollider_ = collision.collider;
      return;
    }
    standOnOneWayPlatform(*other, collision.collider);
  } else if (other->compareTag("Platform")) {
    object().setParent(other);
  }
}

bool PlayerMotor::restsOn(const Collider* surface) const {
  if (!surface || !rb) return false;
  Vec2 lower, upper;
  surface->bounds(lower, upper);
  // Feet at its top (within a sliver) and not rising.
  return transform().position().y >= upper.y - 0.1f && rb->velocity().y <= 0.01f;
}

void PlayerMotor::standOnOneWayPlatform(SceneObject& platform, Collider* surface) {
  object().setParent(&platform);
  const Vec2 at = platform.transform().position();
  offerInteraction(1, {at.x, at.y + 4.5f}, [this] { OneWayPlatformDrop(); });
  currentonewayplatform = surface;
}

void PlayerMotor::leaveOneWayPlatform() {
  object().setParent(nullptr);
  withdrawInteraction(1);
}

void PlayerMotor::offerInteraction(std::uint8_t icon, Vec2 at, std::function<void()> action) {
  if (controller) controller->isinteract = true;
  if (StageControl* stage = StageControl::INSTANCE.get()) {
    stage->EnableInteractButton(true, icon, at);
    // Removed first, so coming back to the same place never doubles the action.
    stage->OnEvtOtherClick.removeKey(this);
    stage->OnEvtOtherClick.add(std::move(action), this);
  }
}

void PlayerMotor::withdrawInteraction(std::uint8_t icon) {
  if (controller) {
    controller->isinteract = false;
    // An action whose own dialog never came (none yet) must not leave the button dead.
    controller->oninteracting = false;
  }
  if (StageControl* stage = StageControl::INSTANCE.get()) {
    stage->EnableInteractButton(false, icon, {});
    stage->OnEvtOtherClick.removeKey(this);
  }
}

void PlayerMotor::onContactExit(const Collision& collision) {
  SceneObject* other = collision.object;
  if (!other) return;
  if (other->compareTag("OneWayPlatform")) {
    // Passed through without ever resting on it: there is nothing to leave.
    if (risingthrough_.get() == other) {
      risingthrough_ = nullptr;
      return;
    }
    leaveOneWayPlatform();
  }
  else if (other->compareTag("Platform")) object().setParent(nullptr);
}

void PlayerMotor::onDestroyed() {
  if (GameManager* manager = GameManager::INSTANCE.get()) {
    manager->OnEvtDiaConfirm.removeKey(this);
    manager->OnEvtDiaClose.removeKey(this);
  }
  if (StageControl* stage = StageControl::INSTANCE.get()) {
    stage->OnEvtOtherClick.removeKey(this);
    stage->EvtMainMovement.removeKey(this);
  }
}

} // namespace duskrun

// ---- attacks and skills --------------------------------------------------------------

namespace duskrun {

void PlayerMotor::AttackInput() {
  if (canreceiveinput) {
    canreceiveinput = false;
    inputreceive = true;
  } else {
    canreceiveinput = true;
  }
}

void PlayerMotor::consumeAttackInput() {
  inputreceive = false;
  canreceiveinput = !canreceiveinput;
}

void PlayerMotor::PlaySkill(int number) {
  if (anim) anim->setTrigger(isground() ? "GroundSkill" : "AirSkill");
  setSkillno(number);
}

bool PlayerMotor::SkillRequest(int number) {
  StageControl* stage = StageControl::INSTANCE.get();
  if (!state || isatking || isskilling || isdash || iswallslide || iswall()) return false;
  bool* cooling = stage ? stage->cooldownFlag(number) : nullptr;
  if (cooling && *cooling) return false;
  struct Skill {
    float mana;
    float cooldown;
  };
  static constexpr Skill kSkills[] = {{1.0f, 10.0f}, {1.5f, 15.0f}, {3.5f, 20.0f}};
  if (number < 1 || number > 3) return false;
  const Skill& skill = kSkills[number - 1];
  if (!state->SpendMana(skill.mana)) return false;
  if (number == 2) {
    EvtSkillAttack(state->id == 0 ? 2 : 3);
    EvtSoundEffect(33);
    setIsdashatk(true);
    if (controller) {
      controller->stopSequence(dashSequence_);
      dashSequence_ = controller->startSequence(Dashing(1));
    }
  } else {
    PlaySkill(number);
  }
  if (stage) stage->CoolDownButton(skill.cooldown, number);
  return true;
}

void PlayerMotor::EvtAttack(int index) {
  if (state && atkpoint) state->PoolingEvtAttack(index, atkpoint->transform(), scaleX < 0.0f ? -1 : 1);
}

void PlayerMotor::EvtSkillAttack(int index) {
  if (state && atkpoint) state->PoolingSkillAttack(index, atkpoint->transform(), scaleX < 0.0f ? -1 : 1);
}

void PlayerMotor::SetShakePow(int curveindex) {
  StageControl* stage = StageControl::INSTANCE.get();
  CameraControl* camera = stage ? stage->cameracontrol.get() : nullptr;
  if (!camera || !state || curveindex < 0 || curveindex >= static_cast<int>(state->shakecurves.size())) return;
  camera->setShakeCurve(state->shakecurves[static_cast<size_t>(curveindex)]);
}

void PlayerMotor::EvtShakeCamera(float duration) {
  if (StageControl* stage = StageControl::INSTANCE.get())
    if (CameraControl* camera = stage->cameracontrol.get()) camera->startShake(duration, 0);
}

void PlayerMotor::EvtSoundEffect(int index) { playSound(index); }

void PlayerMotor::AtkPushPow(int index) {
  if (atkpush || !state || index < 0 || index >= static_cast<int>(state->epush.size())) return;
  atkpush = true;
  pushindex = index;
  schedule("StopAtkPush", state->epush[static_cast<size_t>(index)].durationpush);
}

void PlayerMotor::AttackDrop(float pow) {
  atkdrop = true;
  droppow = pow;
}

void PlayerMotor::StartOnAirCombo(float duration) {
  if (isonair || isground()) return;
  if (rb) rb->setGravityScale(0.0f);
  isonair = true;
  hoverSequence_ = startSequence(OnAirComboTime(duration, 0));
}

void PlayerMotor::StartOnAirSkill(float duration) {
  if (isonair || isground()) return;
  if (rb) rb->setGravityScale(0.0f);
  isonair = true;
  hoverSequence_ = startSequence(OnAirComboTime(duration, 1));
}

Sequence PlayerMotor::OnAirComboTime(float duration, int type) {
  co_await waitSeconds(duration);
  hoverSequence_ = 0;
  if (rb) rb->setGravityScale(originalgravity);
  isonair = false;
  if (type == 0) alreadyair = true;
}

void PlayerMotor::EvtFallGun(const std::string& templatePath) {
  if (!fallgunobj) {
    auto source = Content::instance().loadTemplate(templatePath);
    if (!source) {
      logError("falling weapon: no template \"", templatePath, "\"");
      return;
    }
    InstantiateOptions options;
    options.position = transform().position();
    SceneObject* made = instantiate(object().world(), *source, options);
    if (!made) return;
    made->setActive(false);
    fallgunobj = made;
  }
  SceneObject* gun = fallgunobj.get();
  const Vec2 at = transform().position();
  const Vec2 scale = transform().localScale();
  gun->transform().setPosition({at.x, at.y + 10.0f});
  gun->transform().setLocalScale({scaleX * std::fabs(scale.x), scale.y});
  gun->setActive(true);
}

void PlayerMotor::setIsshield(bool value) {
  isshield = value;
  if (SceneObject* ring = shield.get())
    if (Animator* ringAnim = ring->getComponent<Animator>()) ringAnim->setBool("IsShield", value);
}

void PlayerMotor::setDefendTime(float seconds) {
  defendtime = static_cast<float>(Engine::current().time().time) + seconds;
}

void PlayerMotor::EvtShield(float seconds) {
  setDefendTime(seconds);
  if (isshield) return;
  setIsshield(true);
  startSequence(shieldMotor());
}

Sequence PlayerMotor::shieldMotor() {
  while (isshield) {
    co_await nextStep();
    if (Engine::current().time().time > defendtime) {
      setIsshield(false);
      co_return;
    }
    if (SceneObject* ring = shield.get())
      ring->transform().setLocalRotation(ring->transform().localRotation() +
                                         500.0f * Engine::current().time().fixedDeltaTime);
  }
}

} // namespace duskrun
