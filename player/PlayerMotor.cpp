/*
 * Turns the hero's flags into motion, animation and timed effects. Each frame onUpdate reads the
 * animation state, refreshes the wall slide, settles a landing and then lets the controller feed
 * in movement; each physics step onFixedUpdate picks a velocity from the flags that frame work
 * left behind. Requests for jumps, dashes and skills mostly set flags, and timed sequences or
 * scheduled calls clear them again. Dashes and hovers also switch gravity off, so whatever ends
 * one must restore originalgravity as well as its flag. scaleX holds the wanted facing and the
 * transform's x scale the drawn one, and the two can differ while turning is locked.
 */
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
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEffect.h"
#include "player/PlayerController.h"
#include "player/State.h"
#include "stage/StageControl.h"

#include <algorithm>
#include <cmath>

namespace duskrun {

DUSKRUN_COMPONENT(PlayerMotor) {
  // The strings are how these members are reached by name, and code such as
  // schedule("StopAtkPush", ...) spells them out again. Renaming one means changing each place
  // that uses the string, since the compiler can't catch a mismatch.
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

// Scales a vector to length 1, so {3, 4} becomes {0.6, 0.8}. A zero vector stays zero instead of
// dividing by zero, which matters after a dash has cleared dashdir.
Vec2 normalised(Vec2 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  return length > 0.0f ? Vec2{v.x / length, v.y / length} : Vec2{};
}

} // namespace

// Tests one of the three circles around the hero for something solid. The index isn't checked and
// must be 0 to 2; a probe whose centre object is missing reports no contact. The hit buffer is
// shared, so each call overwrites the results of the one before.
bool PlayerMotor::probe(int index) const {
  const SceneObject* point = chks[static_cast<size_t>(index)].get();
  if (!point) return false;
  const int hits = Physics::overlapCircleAll(point->transform().position(), chkradius[static_cast<size_t>(index)],
                                             probehits_, layerchks[static_cast<size_t>(index)], false);
  // What the body passes through (a one-way platform being dropped through) holds
  // nothing: the hero falls from the first frame, and no jump starts from it.
  const CapsuleCollider* body = cap.get();
  // Without a capsule there are no ignored pairs to ask about, so the first overlap counts.
  for (int i = 0; i < hits; ++i)
    if (!body || !Physics::isIgnoringCollision(*body, *probehits_[static_cast<size_t>(i)])) return true;
  return false;
}

bool PlayerMotor::isground() const { return probe(0); }
bool PlayerMotor::iswall() const { return probe(1); }

// Keeps just the sign of x, so a stick tilted to 0.4 runs as fast as one pushed to 1. The y value
// is stored as it comes.
void PlayerMotor::setMovement(Vec2 value) {
  movement = {signOf(value.x), value.y};
  setInputX(signOf(value.x));
}

// Stores the run direction, brings the animator up to date and then turns the hero. inputX has to
// be written first because setScaleX reads it to decide whether the hero may turn.
void PlayerMotor::setInputX(float value) {
  inputX = value;
  if (Animator* animator = anim.get()) {
    // With no body the speed counts as 0, which leaves both the fall and the jump trigger alone.
    const float vy = rb ? rb->velocity().y : 0.0f;
    // Only the way the body moves now counts: a fall left over from standing must not
    // turn a take-off into a fall for a frame, nor a rise the start of a fall.
    if (vy < 0.0f) {
      animator->setTrigger(Anim::kFall);
      animator->resetTrigger(Anim::kJump);
    } else if (vy > 0.0f) {
      animator->setTrigger(Anim::kJump);
      animator->resetTrigger(Anim::kFall);
    }
    animator->setFloat(Anim::kMotor, std::fabs(value), 0.01f, Engine::current().time().deltaTime);
    animator->setBool(Anim::kIsGround, isground());
  }
  // A skill, a dash attack or death keeps even the wanted facing fixed. Zero input also leaves it,
  // so the hero goes on looking the way it last ran.
  if (isskilling || isdashatk || isdead) return;
  if (value > 0.0f) setScaleX(1.0f);
  else if (value < 0.0f) setScaleX(-1.0f);
}

// Records the wanted facing every time but flips the transform only when nothing locks it.
// Pressing left during a dash to the right gives scaleX -1 while the drawn scale stays positive;
// attacks aim by scaleX, facing() reads the transform.
void PlayerMotor::setScaleX(float value) {
  scaleX = value;
  if (inputX == 0.0f || isdash || iswalljump || isskilling || isdashatk || isdead) return;
  Vec2 scale = transform().localScale();
  // Taking the absolute value first keeps the hero's size and makes repeated calls harmless: -2
  // with value 1 gives 2, and 2 with value 1 stays 2.
  scale.x = std::fabs(scale.x) * value;
  transform().setLocalScale(scale);
}

void PlayerMotor::setIsdash(bool value) {
  isdash = value;
  if (anim) anim->setBool(Anim::kDashing, value);
}

void PlayerMotor::setIsdashatk(bool value) {
  isdashatk = value;
  if (anim) anim->setBool(Anim::kDashAtk, value);
}

void PlayerMotor::setIswallslide(bool value) {
  iswallslide = value;
  if (anim) anim->setBool(Anim::kIsWallSlide, value);
  if (value) {
    // Touching a wall ends a kick still in progress. Its pending StopWallJump is cancelled below,
    // so that a leftover timer can't cut short the next kick.
    iswalljump = false;
    // The kick will go away from the wall, opposite to the drawn facing: a hero facing right gets
    // -1. The counter is refilled each frame of the slide, which is what allows JumpRequest to
    // kick off.
    walljumpDir = -signOf(transform().localScale().x);
    walljumpcounter = walljumptime;
    if (controller) controller->cancelScheduled("StopWallJump");
  } else {
    walljumpcounter -= Engine::current().time().deltaTime;
  }
}

void PlayerMotor::setSkillno(int value) {
  skillno = value;
  if (anim) anim->setInt(Anim::kSkillNo, value);
}

void PlayerMotor::setGethook(bool value) {
  gethook = value;
  if (anim) anim->setBool(Anim::kIsHook, value);
}

void PlayerMotor::setAttackspeed(float value) {
  attackspeed = value;
  if (anim) anim->setFloat(Anim::kAttackSpeed, value);
}

// Reads the drawn direction, not scaleX; a scale of exactly 0 counts as right.
float PlayerMotor::facing() const { return transform().localScale().x < 0.0f ? -1.0f : 1.0f; }

bool PlayerMotor::interacting() const { return controller && controller->oninteracting; }

void PlayerMotor::SupplyRecover(float hp, float mana, float defend) {
  if (State* stats = state.get()) stats->SupplyRecover(hp, mana, defend);
}

void PlayerMotor::setInteracting(bool value) {
  if (controller) controller->oninteracting = value;
}

void PlayerMotor::SetBoundryPosition(float min, float max) {
  if (state) state->SetBoundryPosition(min, max);
}

void PlayerMotor::ReleaseBoundryPosition() {
  if (state) state->ReleaseBoundryPosition();
}

void PlayerMotor::InitModel(const ModelSO& model) {
  if (!state) return;
  state->InitState(model);
  if (anim) anim->setFloat(Anim::kAttackSpeed, state->defend);
}

// Runs the per-frame rules in a fixed order: animation tags first, because the wall slide depends
// on isskilling, and the controller's movement last, so that it works on this frame's flags. Death
// and the walk into the boss fight skip it all; during that walk onFixedUpdate supplies the
// direction itself.
void PlayerMotor::onUpdate() {
  if (isdead || startbossfight) return;
  if (anim) {
    const AnimatorStateInfo info = anim->currentState();
    isskilling = info.isTag(Anim::kIsSkilling);
    isatking = info.isTag(Anim::kIsAttacking);
  }
  if (state && state->id == 0) isblockpush = probe(2);
  if (state) state->RegenerateMana();
  if (!isdash && !isdashatk) wallSlideCheck();
  const bool grounded = isground();
  // Landing closes an air combo. The check on aircombostep limits this reset to landings where a
  // combo step was actually counted.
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
  // A platform touched on the way up becomes the one stood on only once the ground probe hits and
  // the hero rests on its surface; the feet circle alone could already overlap it while rising
  // through.
  if (SceneObject* platform = risingthrough_.get(); platform && grounded && restsOn(risingthroughcollider_.get())) {
    risingthrough_ = nullptr;
    standOnOneWayPlatform(*platform, risingthroughcollider_.get());
  }
  if (controller) controller->Move();
}

// Starts a slide in two frames: pushing along a wall in the air sets the lock, and the next frame
// turns the slide on. Once locked, the slide no longer needs input and lasts until the wall ends,
// the hero lands or a skill plays.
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

// Sets the velocity for one dash step from dashdir and the given speed. It uses rb unchecked, so
// the caller must have tested it, as onFixedUpdate does.
void PlayerMotor::applyDashVelocity(float speed) {
  const Vec2 direction = normalised(dashdir);
  dashpos = {direction.x * speed, direction.y * speed};
  // Looks 1 unit ahead. On a hit, dashpos becomes the surface normal at length 1, so a 27 units/s
  // dash turns into a 1 unit/s retreat.
  dashraycastblock = Physics::raycast(transform().position(), direction, 1.0f, blocklayer, false);
  // Against a blocker the dash backs off slowly instead of carrying the hero through it.
  if (dashraycastblock) dashpos = normalised(dashraycastblock.normal);
  rb->setVelocity(dashpos);
}

// The first rule that applies decides the velocity and returns, so moving a test changes which
// state wins: a dash beats a slide, a slide beats a kick, and a kick beats an attack push.
void PlayerMotor::onFixedUpdate() {
  if (isdead || !rb) return;
  const Vec2 v = rb->velocity();
  if (isdash) return applyDashVelocity(27.0f);
  if (isdashatk) return applyDashVelocity(35.0f);
  if (iswallslide) {
    // The step adds its gravity after this, so the cap leaves room for it: the body
    // never falls faster than 1 unit/s once the step is done.
    const float stepGravity = Physics::gravity().y * rb->gravityScale() * Engine::current().time().fixedDeltaTime;
    // With gravity -9.81, scale 1 and a 0.02 s step, stepGravity is about -0.196 and the limit
    // -0.804; the step then brings the fall to -1. A slower fall or a rise passes unchanged.
    return rb->setVelocity({v.x, std::max(v.y, -1.0f - stepGravity)});
  }
  if (iswalljump) return rb->setVelocity({walljumpDir * walljumpPow.x, walljumpPow.y});
  // A push block in front leaves the velocity as it was, unless a skill is playing.
  if (atkpush) {
    if (isblockpush && !isskilling) return;
    if (state && pushindex >= 0 && pushindex < static_cast<int>(state->epush.size())) {
      const AtkPush& push = state->epush[static_cast<size_t>(pushindex)];
      // pow gives only the angle and speedpush the speed: pow {3, 4} at speed 10, facing left,
      // yields {-6, 8}.
      const Vec2 direction = normalised({scaleX * push.pow.x, push.pow.y});
      rb->setVelocity({direction.x * push.speedpush, direction.y * push.speedpush});
    }
    return;
  }
  // Falls straight down at droppow until the feet probe hits; onUpdate then clears the flag.
  if (atkdrop && !isground()) return rb->setVelocity({0.0f, droppow});
  // The boss walk takes its direction from the sign of bossfightdir and, being tested first, isn't
  // held still by the attack states below.
  if (startbossfight) {
    const float direction = static_cast<float>((bossfightdir > 0) - (bossfightdir < 0));
    movement.x = direction;
    setInputX(direction);
  } else if (isatking || isskilling || isonair || gethook) {
    // Zeroing y as well on each step keeps gravity from building up a fall during an attack, a
    // hover or a hook.
    return rb->setVelocity({0.0f, 0.0f});
  }
  const float speed = state ? state->speed : 0.0f;
  // The speed stat is multiplied by the step length, so 400 at a 0.02 s step means 8 units/s.
  // Keeping v.y leaves falls and jumps to the physics.
  rb->setVelocity({movement.x * speed * Engine::current().time().fixedDeltaTime, v.y});
}

// Tries a ground jump, then the one air jump, then a kick off the wall. A ground jump grants the
// air jump and the air jump spends it.
void PlayerMotor::JumpRequest() {
  if (!rb || !state) return;
  // A jump cuts a dash short and must give back the gravity the dash removed. The dash sequence
  // keeps running and merely repeats the same restore when its wait ends.
  if (isdash) {
    rb->setGravityScale(originalgravity);
    setIsdash(false);
  }
  const bool grounded = isground();
  const bool free = !iswallslide && !isatking && !isskilling;
  if (grounded && free) {
    // Clearing the velocity first makes the impulse lift the hero equally whether it was falling
    // or rising.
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
    EvtSoundEffect(42);
    // The slide ends with the jump, not at the next frame: its rule comes first in the
    // step and would take the kick's first step.
    lockwallslide = false;
    if (iswallslide) setIswallslide(false);
    // From here the step forces walljumpDir times walljumpPow as the velocity, overriding run
    // input.
    iswalljump = true;
    walljumpcounter = 0.0f;
    Vec2 scale = transform().localScale();
    // The transform is flipped by hand because iswalljump already makes setScaleX refuse to turn
    // it. Facing a wall on the left, scale.x -1 becomes 1 and scaleX is set to 1 to match.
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
  // Both tests come before any cost, so a refused dash spends no mana and plays no sound.
  if (!(now > timetodash) || state->mana < 0.5f) return;
  EvtSoundEffect(4);
  state->SpendMana(0.5f);
  setIsdash(true);
  // An earlier run is stopped first; otherwise its remaining wait would end the new dash too soon.
  controller->stopSequence(dashSequence_);
  dashSequence_ = controller->startSequence(Dashing(0));
  // dashtime is a rate, not a length: at 1.5 the next dash is allowed 1 / 1.5, about 0.67 s,
  // later.
  timetodash = static_cast<float>(now + 1.0 / dashtime);
}

// Holds the direction and zero gravity for the length of a dash, then clears both and the matching
// flag. The direction is taken once at the start, so later input can't bend the dash. Unblocked,
// type 0 covers about 27 * 0.25 = 6.75 units and type 1 about 35 * 0.22 = 7.7.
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

// Keeps the hero between the state's min and max, which must be in that order for the clamp to be
// valid.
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
    // Limits the speed to what reaches the bound in one step: at x 9.9 with max 10 and a 0.02 s
    // step, at most 5 units/s to the right.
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
  // Local handles keep the pair that was switched off, since currentonewayplatform may name
  // another platform before the wait is over. They are tested again afterwards because either
  // collider may have gone by then.
  Handle<Collider> platform = currentonewayplatform;
  Handle<CapsuleCollider> capsule = cap;
  if (!platform || !capsule) co_return;
  Physics::ignoreCollision(*capsule, *platform, true);
  co_await waitSeconds(0.8f);
  if (platform && capsule) Physics::ignoreCollision(*capsule, *platform, false);
}

} // namespace duskrun

// ---- attacks and skills --------------------------------------------------------------

namespace duskrun {

// With the gate open, a press is stored in inputreceive and shuts the gate. With the gate shut, a
// press stores nothing and reopens it, so the following one counts.
void PlayerMotor::AttackInput() {
  if (canreceiveinput) {
    canreceiveinput = false;
    inputreceive = true;
  } else {
    canreceiveinput = true;
  }
}

// Drops the stored press and flips the gate, rather than opening it: after an accepted press it
// opens, but a call with the gate already open shuts it.
void PlayerMotor::consumeAttackInput() {
  inputreceive = false;
  canreceiveinput = !canreceiveinput;
}

// The ground probe at the moment of the call picks the ground or air version; the number then
// tells the animator which skill.
void PlayerMotor::PlaySkill(int number) {
  if (anim) anim->setTrigger(isground() ? Anim::kGroundSkill : Anim::kAirSkill);
  setSkillno(number);
}

// Refuses while another action holds the hero, a wall is in front, the button is cooling down or
// mana is short. Spending mana is the last test, so a refusal costs nothing.
bool PlayerMotor::SkillRequest(int number) {
  StageControl* stage = StageControl::INSTANCE.get();
  if (!state || isatking || isskilling || isdash || iswallslide || iswall()) return false;
  bool* cooling = stage ? stage->hud.cooldownFlag(number) : nullptr;
  if (cooling && *cooling) return false;
  struct Skill {
    float mana;
    float cooldown;
  };
  // Mana and cooldown for skills 1 to 3, indexed by number - 1: skill 2 costs 1.5 and cools down
  // for 15.
  static constexpr Skill kSkills[] = {{1.0f, 10.0f}, {1.5f, 15.0f}, {3.5f, 20.0f}};
  if (number < 1 || number > 3) return false;
  const Skill& skill = kSkills[number - 1];
  if (!state->SpendMana(skill.mana)) return false;
  // Skill 2 is the dash attack: it fires its effect at once and moves through the dash sequence,
  // while the other two go through the animator. It shares dashSequence_ with the plain dash, so
  // one replaces the other.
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
  if (stage) stage->hud.CoolDownButton(skill.cooldown, number);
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
  // The index comes from outside, so one outside the list is ignored and the current curve stays.
  if (!camera || !state || curveindex < 0 || curveindex >= static_cast<int>(state->shakecurves.size())) return;
  camera->setShakeCurve(state->shakecurves[static_cast<size_t>(curveindex)]);
}

void PlayerMotor::EvtShakeCamera(float duration) {
  if (StageControl* stage = StageControl::INSTANCE.get())
    if (CameraControl* camera = stage->cameracontrol.get()) camera->startShake(duration, 0);
}

void PlayerMotor::EvtSoundEffect(int index) {
  if (StageControl* stage = StageControl::INSTANCE.get()) stage->EvtSoundEffect(index);
}

// Starts the push that onFixedUpdate applies and schedules its end after durationpush. While one
// push runs another is ignored, so neither its index nor its end changes midway.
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

// Hangs the hero in the air for the duration. It does nothing on the ground or during another
// hover, and keeps the sequence id so that a landing can stop it early.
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

// Ends a hover that ran its full time. The id is cleared first so a later landing won't try to
// stop a finished sequence; only the combo type marks the air combo as used, a skill hover
// doesn't.
Sequence PlayerMotor::OnAirComboTime(float duration, int type) {
  co_await waitSeconds(duration);
  hoverSequence_ = 0;
  if (rb) rb->setGravityScale(originalgravity);
  isonair = false;
  if (type == 0) alreadyair = true;
}

// Creates the weapon on first use and reuses it afterwards. A failed load or creation leaves the
// handle empty, so the next event tries again.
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
    // Kept inactive until it has been placed 10 units above the hero and turned to the wanted
    // facing, so it doesn't become active at the wrong spot.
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
    if (Animator* ringAnim = ring->getComponent<Animator>()) ringAnim->setBool(Anim::kIsShield, value);
}

void PlayerMotor::setDefendTime(float seconds) {
  // Stores an end time, not a remaining time. A new call replaces the old end: 5 s set at time 10
  // ends at 15, and 1 s set at time 12 moves that forward to 13.
  defendtime = static_cast<float>(Engine::current().time().time) + seconds;
}

void PlayerMotor::EvtShield(float seconds) {
  setDefendTime(seconds);
  // A shield already up has just had its end moved; starting a second sequence would spin the ring
  // twice as fast.
  if (isshield) return;
  setIsshield(true);
  startSequence(shieldMotor());
}

// Turns the ring once per step, by 10 at a 0.02 s step, until the end time passes. The time is
// read afresh each step, so setDefendTime can move the end while it runs, and StopShield ends the
// loop through isshield.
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
