// The land enemy's registration, its properties, one physics step of motion, what
// (de)activation starts and stops, the spawners' contract and the clip events.
#include "enemies/BasicEnemyCtr.h"

#include "camera/CameraControl.h"
#include "enemies/EnemyState.h"
#include "combat/SpriteAnimation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "stage/StageControl.h"

#include <algorithm>
#include <cmath>

namespace duskrun {

namespace {
// Gives the enum's values the names they go by as text. The constant exists only to make the
// registration run during static initialisation; its value is not read.
[[maybe_unused]] const bool kKinds = registerEnum<LandEnemy>(
    {{"Wandering", LandEnemy::Wandering}, {"Standing", LandEnemy::Standing}, {"Ninja", LandEnemy::Ninja}});
}

// The operation names are also the strings handed to schedule and cancelScheduled, as with
// "AwakeFromKnock" and "EnableCollision", so a rename has to be made in both places.
DUSKRUN_COMPONENT(BasicEnemyCtr) {
  type.base<EnemyCls>()
      .field("landenemytype", &BasicEnemyCtr::landenemytype)
      .field("isjumping", &BasicEnemyCtr::isjumping)
      .field("isrunthrough", &BasicEnemyCtr::isrunthrough)
      .field("groundcheck", &BasicEnemyCtr::groundcheck)
      .field("isground", &BasicEnemyCtr::isground)
      .field("chkground", &BasicEnemyCtr::chkground)
      .field("chkgrounradius", &BasicEnemyCtr::chkgrounradius)
      .field("atknear", &BasicEnemyCtr::atknear)
      .field("distancetoatk", &BasicEnemyCtr::distancetoatk)
      .field("atknearNo", &BasicEnemyCtr::atknearNo)
      .field("shootvfx", &BasicEnemyCtr::shootvfx)
      .field("hitparticle", &BasicEnemyCtr::hitparticle)
      .property("InputX", &BasicEnemyCtr::InputX, &BasicEnemyCtr::setInputX)
      .property("Movement", &BasicEnemyCtr::Movement, &BasicEnemyCtr::setMovement)
      .property("Isdead", &BasicEnemyCtr::Isdead, &BasicEnemyCtr::setIsdead)
      .property("Knocking", &BasicEnemyCtr::Knocking, &BasicEnemyCtr::setKnocking)
      .property("Isground", &BasicEnemyCtr::Isground, &BasicEnemyCtr::setIsground)
      .operation("AwakeFromKnock", &BasicEnemyCtr::AwakeFromKnock)
      .operation("StopJumpForward", &BasicEnemyCtr::StopJumpForward)
      .operation("JumpUp", &BasicEnemyCtr::JumpUp)
      .operation("EvtCollision", &BasicEnemyCtr::EvtCollision)
      .operation("EnableCollision", &BasicEnemyCtr::EnableCollision)
      .operation("DisableCollision", &BasicEnemyCtr::DisableCollision)
      .operation("PlayVFX", &BasicEnemyCtr::PlayVFX)
      .operation("SetShakePow", &BasicEnemyCtr::SetShakePow)
      .operation("EvtShakeCamera", &BasicEnemyCtr::EvtShakeCamera)
      .operation("BoundryPosition", &BasicEnemyCtr::BoundryPosition);
}

void BasicEnemyCtr::onCreated() {
  const int ground = Layers::index(kGroundLayer);
  // An unknown layer gives a negative index, and shifting by that would be undefined; the mask
  // stays empty instead.
  groundMask_ = ground >= 0 ? LayerMask{1} << ground : 0;
  // Its jump and fall are the machine's: without one the enemy never knows it left
  // the ground for the animation, only for its own rules.
  if (groundcheck && !anim)
    logWarning("\"", object().path(), "\": groundcheck needs an animation machine to show jumps and falls");
}

// --- properties -----------------------------------------------------------------------

void BasicEnemyCtr::setInputX(float value) {
  inputX = value;
  // The machine gets the size without the sign, so 2 is a chase, 1 a walk and 0 standing,
  // whichever way it faces.
  if (Animator* machine = anim.get()) machine->setFloat(Anim::kMotor, std::fabs(value), 0.01f, Time::deltaTime());
}

// Besides storing the step, this derives the facing, the animation input and the speed from it.
// The speed written here is what the next fnMovement reads, so a change of state shows in the
// motion one step later. A step of zero still refreshes the speed, which is how an enemy halted by
// outofzone sets off again once that flag clears.
void BasicEnemyCtr::setMovement(Vec2 value) {
  if (isdead) return;
  movement = value;
  const bool chasing = static_cast<bool>(frontdetect);
  if (value.x > 0.0f) {
    dir = 1;
    setInputX(chasing ? 2.0f : 1.0f);
  } else if (value.x < 0.0f) {
    dir = -1;
    setInputX(chasing ? -2.0f : -1.0f);
  } else {
    setInputX(0.0f);
  }
  // The hero behind it: turn round, unless in the air or running through.
  if (backdetect && !isjumping && !isrunthrough) dir = -dir;
  if (EnemyState* stats = state.get()) {
    // The order matters: being out of the zone outranks a chase, and a chase outranks the kind, so
    // a Standing enemy moves only while it sees the hero in front.
    if (outofzone) stats->currentspeed = 0.0f;
    else if (chasing) stats->currentspeed = stats->chasespeed;
    else stats->currentspeed = landenemytype == LandEnemy::Standing ? 0.0f : stats->walkspeed;
  }
  // dir may change during an attack, a knock or a hurt, but the body is not mirrored until they
  // are over.
  if (!isatking && !knocked() && !ishurting) face();
}

// Setting true does not test whether it is dead already: knockmotor calls this a second time for
// an enemy killed in flight, so that the death trigger is set again. Setting false only clears the
// flag.
void BasicEnemyCtr::setIsdead(bool value) {
  isdead = value;
  if (!value) return;
  if (Animator* machine = anim.get()) {
    machine->setTrigger(Anim::kDead);
    machine->setBool(Anim::kIsDead, true);
  } else {
    if (SpriteAnimation* loop = motorsprite.get()) loop->StopSpriteAnimate();
    if (SpriteAnimation* death = playdeadsprite.get()) death->PlayAnimation(0);
  }
  // A get-up still pending from a knock would otherwise run on the dead body and zero its
  // velocity.
  cancelScheduled("AwakeFromKnock");
  // The fade ends by deactivating the object, so the death show needs no other clean-up call here.
  startSequence(FadeOutBody(spr, kDefaultFade, 1.0f));
}

void BasicEnemyCtr::setKnocking(bool value) {
  knocking = value;
  if (Animator* machine = anim.get()) {
    // Only the start of a knock sets the trigger; the bool follows the flag both ways.
    if (value) machine->setTrigger(Anim::kKnock);
    machine->setBool(Anim::kKnocking, value);
  }
}

// With groundcheck on this runs every physics step, not just on landing or take-off, so the fall
// or jump trigger is set again on each step with vertical speed.
void BasicEnemyCtr::setIsground(bool value) {
  isground = value;
  isjumping = !value;
  Animator* machine = anim.get();
  if (!machine) return;
  // Without a body the speed counts as 0 and neither trigger is set.
  const float rising = rb ? rb->velocity().y : 0.0f;
  if (rising < 0.0f) machine->setTrigger(Anim::kFall);
  else if (rising > 0.0f) machine->setTrigger(Anim::kJump);
  machine->setBool(Anim::kIsGround, value);
}

// --- one physics step ------------------------------------------------------------------

bool BasicEnemyCtr::stateTagged(std::string_view tag) const {
  const Animator* machine = anim.get();
  return machine && machine->currentStateTag() == tag;
}

void BasicEnemyCtr::groundCheck() {
  const SceneObject* probe = chkground.get();
  // With no probe object the circle is centred on the enemy's own position.
  const Vec2 at = probe ? probe->transform().position() : transform().position();
  setIsground(Physics::overlapCircle(at, chkgrounradius, groundMask_, false) != nullptr);
}

// The animation flags and the ground are read before the speed is chosen, because setMovement and
// the final translation both depend on them.
void BasicEnemyCtr::fnMovement() {
  if (isdead) return;
  if (anim) {
    // With no machine the two flags simply keep what they held.
    isatking = stateTagged(Anim::kIsAttacking);
    ishurting = stateTagged(Anim::kIsHurting);
  }
  if (groundcheck) groundCheck();
  EnemyState* stats = state.get();
  const float current = stats ? stats->currentspeed : 0.0f;
  // waittoatk holds every kind in place through the pause after an attack; the hero in the attack
  // box stops only the kinds other than Ninja.
  float speed = 0.0f;
  // The ninja keeps running with the hero in its attack box; the others stop there.
  if (landenemytype == LandEnemy::Ninja) speed = waittoatk ? 0.0f : current;
  else speed = (!atkdetect && !waittoatk) ? current : 0.0f;
  // With a speed of 3, dir -1 and a step of 0.02 s, x becomes -0.06.
  setMovement({speed * static_cast<float>(dir) * Time::fixedDeltaTime(), 0.0f});
  // A translation, not a velocity: gravity and knocks keep the body's own.
  if (!isatking && !knocked() && !isdead && !ishurting) transform().translate(movement);
}

// Changes the sign of the x scale and keeps its size: a scale of 1.5 with dir -1 becomes -1.5.
void BasicEnemyCtr::face() {
  Transform& t = transform();
  const Vec2 scale = t.localScale();
  const float x = std::fabs(scale.x) * static_cast<float>(dir < 0 ? -1 : 1);
  if (x != scale.x) t.setLocalScale({x, scale.y});
}

// --- coming out and going back --------------------------------------------------------

void BasicEnemyCtr::onActivated() { InitEnemyType(0); }

// Clears what must not carry over into the next activation. The hit points, the collider and
// isdead are not touched here; InitRespawn restores those.
void BasicEnemyCtr::onDeactivated() {
  FadeInBody(spr, 1.0f);
  if (EnemyState* stats = state.get())
    if (SpriteAnimation* burst = stats->deadexplosion.get()) burst->object().setActive(false);
  stopAllSequences();
  setKnocking(false);
  // The sequences that would clear isknock and waittoatk were just stopped, perhaps in mid-wait.
  // Left true, isknock would block walking and further knocks, and waittoatk would hold the enemy
  // still.
  isknock = false;
  waittoatk = false;
  arrivelimit = false;
  returntostart = false;
  outofzone = false;
  InitEnemyType(1);
}

// 0 starts the sequences and movement steps, 1 ends them, and other values do nothing. A start
// does not remove earlier handlers, so two starts without a stop between them would move the enemy
// twice per step.
void BasicEnemyCtr::InitEnemyType(std::uint8_t opt) {
  if (opt == 1) {
    endMovementSteps();
    stopAllSequences();
    return;
  }
  if (opt != 0) return;
  // Makes each activation wait out firstAttackDelay again before its first attack.
  isfirstdelay = false;
  startSequence(landenemytype == LandEnemy::Ninja ? ninjamotor() : wanderingmotor());
  startSequence(attackdelaymotor());
  onMovementStep([this] { fnMovement(); });
  onMovementStep([this] { fnDetection(); });
}

// --- the spawners' contract ------------------------------------------------------------

void BasicEnemyCtr::InitRespawn(Vec2 _startpos, float _min, float _max, int _dir) {
  // 0 asks for either facing with even chance.
  if (_dir == 0) _dir = random().range(-1, 1) == 0 ? 1 : -1;
  // Reduced to its sign, because dir is multiplied into speeds and offsets: -5 becomes -1.
  dir = _dir < 0 ? -1 : 1;
  face();
  EnemyState* stats = state.get();
  if (stats) {
    stats->startpos = _startpos;
    stats->minX = _min;
    stats->maxX = _max;
    stats->hp = stats->defaulthp;
    // Given to a Standing enemy too; its first setMovement brings the speed to 0 unless it is
    // chasing.
    stats->currentspeed = stats->walkspeed;
  }
  transform().setPosition(_startpos);
  if (rb) rb->setVelocity({});
  // TakenDamage switches the collider off at death, so a reused enemy could not be touched without
  // this.
  if (BoxCollider* body = bc.get()) body->setEnabled(true);
  isdead = false;
}

bool BasicEnemyCtr::CheckID(int id) { return state && state->id == id; }

// -1 is the answer for an enemy without a state.
int BasicEnemyCtr::GetID() { return state ? state->id : -1; }

void BasicEnemyCtr::SetParentKey(int _parentkey, int _tmpindex, int _objindex) {
  parentkey = _parentkey;
  tmpindex = _tmpindex;
  objindex = _objindex;
}

void BasicEnemyCtr::BoundryPosition() {
  const EnemyState* stats = state.get();
  if (!stats) return;
  Vec2 at = transform().position();
  // A zone from 2 to 10 allows 3 to 9. In a zone narrower than two units, such as 2 to 3, the
  // upper bound would fall below the lower, which std::clamp does not allow; the max makes both 3.
  const float low = stats->minX + 1.0f, high = std::max(low, stats->maxX - 1.0f);
  const float clamped = std::clamp(at.x, low, high);
  if (clamped == at.x) return;
  // Held a unit inside its zone, it never leaves it, so its patrol would never turn it
  // at the edge: the edge turns it, rather than leaving it walking on the spot.
  if ((clamped == low && dir < 0) || (clamped == high && dir > 0)) dir = -dir;
  at.x = clamped;
  transform().setPosition(at);
}

// --- clip events -----------------------------------------------------------------------

void BasicEnemyCtr::EvtCollision(float enableduration) {
  DisableCollision();
  // Only the latest call counts: an older timer left running would switch the collider on too
  // early.
  cancelScheduled("EnableCollision");
  schedule("EnableCollision", enableduration);
}

void BasicEnemyCtr::EnableCollision() {
  if (BoxCollider* body = bc.get()) body->setEnabled(true);
}

void BasicEnemyCtr::DisableCollision() {
  if (BoxCollider* body = bc.get()) body->setEnabled(false);
}

void BasicEnemyCtr::PlayVFX() {
  if (ParticleEffect* effect = shootvfx.get()) effect->play();
}

void BasicEnemyCtr::SetShakePow(int curveindex) {
  const EnemyState* stats = state.get();
  if (!stats || curveindex < 0 || curveindex >= static_cast<int>(stats->shakecurves.size())) {
    // Warned once per enemy, as a clip event may ask again each time the clip plays.
    if (!warnedShake_) {
      warnedShake_ = true;
      logWarning("\"", object().path(), "\": shake curve ", curveindex, " asked for, but it has ",
                 stats ? stats->shakecurves.size() : 0, "; the camera keeps its curve");
    }
    return;
  }
  StageControl* stage = StageControl::INSTANCE.get();
  if (CameraControl* camera = stage ? stage->cameracontrol.get() : nullptr)
    camera->setShakeCurve(stats->shakecurves[static_cast<size_t>(curveindex)]);
}

void BasicEnemyCtr::EvtShakeCamera(float duration) {
  StageControl* stage = StageControl::INSTANCE.get();
  if (CameraControl* camera = stage ? stage->cameracontrol.get() : nullptr) camera->startShake(duration, 0);
}

} // namespace duskrun
