/*
 * Holds what enemies share: finding the hero, looking for it with overlap boxes, drawing random
 * delays and attack numbers, fading the body, reporting a death and joining the stage's movement
 * event. fnDetection writes the detect handles that a derived kind's motion and attack sequences
 * then read, while EnemyState supplies the zone, speeds and lists. Methods that need the stage
 * look it up on each call and do nothing, or use a fallback, when there is none.
 */
#include "enemies/EnemyCls.h"

#include "combat/HitSplash.h"
#include "combat/IERespawn.h"
#include "combat/SpriteAnimation.h"
#include "combat/IHero.h"
#include "enemies/EnemyState.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "stage/StageControl.h"

namespace duskrun {

DUSKRUN_COMPONENT(EnemyCls) {
  type.field("rb", &EnemyCls::rb)
      .field("bc", &EnemyCls::bc)
      .field("anim", &EnemyCls::anim)
      .field("spr", &EnemyCls::spr)
      .field("state", &EnemyCls::state)
      .field("hitsplash", &EnemyCls::hitsplash)
      .field("motorsprite", &EnemyCls::motorsprite)
      .field("playdeadsprite", &EnemyCls::playdeadsprite)
      .field("parentkey", &EnemyCls::parentkey)
      .field("tmpindex", &EnemyCls::tmpindex)
      .field("objindex", &EnemyCls::objindex)
      .field("target", &EnemyCls::target)
      .field("movement", &EnemyCls::movement)
      .field("inputX", &EnemyCls::inputX)
      .field("dir", &EnemyCls::dir)
      .field("waittoatk", &EnemyCls::waittoatk)
      .field("isatking", &EnemyCls::isatking)
      .field("ishurting", &EnemyCls::ishurting)
      .field("isfirstdelay", &EnemyCls::isfirstdelay)
      .field("atkpoint", &EnemyCls::atkpoint)
      .field("ignoredetect", &EnemyCls::ignoredetect)
      .field("ignoreatk", &EnemyCls::ignoreatk)
      .field("targetlayer", &EnemyCls::targetlayer)
      .field("detectpoints", &EnemyCls::detectpoints)
      .field("detectorSizes", &EnemyCls::detectorSizes)
      .field("detectorOffsets", &EnemyCls::detectorOffsets)
      .field("frontdetect", &EnemyCls::frontdetect)
      .field("backdetect", &EnemyCls::backdetect)
      .field("atkdetect", &EnemyCls::atkdetect)
      .field("atkdetect2", &EnemyCls::atkdetect2)
      .field("canknock", &EnemyCls::canknock)
      .field("canhurt", &EnemyCls::canhurt)
      .field("arrivelimit", &EnemyCls::arrivelimit)
      .field("returntostart", &EnemyCls::returntostart)
      .field("outofzone", &EnemyCls::outofzone)
      .field("isdead", &EnemyCls::isdead)
      .field("isknock", &EnemyCls::isknock)
      .field("knocking", &EnemyCls::knocking)
      .operation("EvtAttack", &EnemyCls::EvtAttack)
      .operation("EvtSoundEffect", &EnemyCls::EvtSoundEffect)
      .operation("IncreaseAttackCount", &EnemyCls::IncreaseAttackCount);
}

void EnemyCls::onStart() {
  if (EnemyState* stats = state.get()) stats->InitModel();
  // Looked up once; with no hero at this moment target keeps what it had, while hero() asks the
  // stage afresh on each call.
  if (IHero* current = hero()) target = &current->heroTransform().object();
}

IHero* EnemyCls::hero() const {
  StageControl* stage = StageControl::INSTANCE.get();
  return stage ? stage->hero() : nullptr;
}

// A missing stage or hero counts as gone too. The zone and attack sequences of BasicEnemyCtr end
// when they see this and start again only with the next activation.
bool EnemyCls::heroGone() const {
  const IHero* current = hero();
  return !current || current->Isdead();
}

// Both edges belong to the zone; without a state no position does.
bool EnemyCls::inZone(float x) const {
  const EnemyState* stats = state.get();
  return stats && x >= stats->minX && x <= stats->maxX;
}

Random& EnemyCls::random() const { return Engine::current().random(); }

float EnemyCls::firstAttackDelay() const {
  const StageControl* stage = StageControl::INSTANCE.get();
  // Hard enemies strike almost at once; on Normal the hero has about a second.
  return stage && stage->isHard() ? random().range(0.1f, 0.5f) : random().range(0.8f, 1.2f);
}

void EnemyCls::warnEmpty(ListName name) {
  // One bit for each list, so each warns once per enemy: a name of value 2 gives the bit 4.
  const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(name));
  if (warnedLists_ & bit) return;
  warnedLists_ |= bit;
  // Indexed by the value of the list name, so the order here must match the enum's.
  static constexpr const char* kNames[] = {"wanderdelay", "atkdelay", "atkno", "atknearNo"};
  logWarning("\"", object().path(), "\": its ", kNames[static_cast<size_t>(name)],
             " list is empty; it pauses 0 s and attacks with number 0");
}

float EnemyCls::randomDelay(const std::vector<float>& list, ListName name) {
  if (list.empty()) {
    warnEmpty(name);
    return 0.0f;
  }
  // The integer range leaves out its upper end, so a list of three gives 0, 1 or 2.
  return list[static_cast<size_t>(random().range(0, static_cast<int>(list.size())))];
}

int EnemyCls::randomAttack(const std::vector<int>& list, ListName name) {
  if (list.empty()) {
    warnEmpty(name);
    return 0;
  }
  // A number listed twice is drawn twice as often: {1, 1, 2} gives 1 two times in three.
  return list[static_cast<size_t>(random().range(0, static_cast<int>(list.size())))];
}

// One index picks the anchor, offset and size: 0 is front, 1 back, 2 attack and 3 the optional
// second attack box. A missing anchor leaves its handle as it was instead of clearing it.
void EnemyCls::fnDetection() {
  const auto look = [this](size_t anchor, Handle<Collider>& found) {
    SceneObject* point = anchor < detectpoints.size() ? detectpoints[anchor].get() : nullptr;
    if (!point) return;
    const Vec2 offset = anchor < detectorOffsets.size() ? detectorOffsets[anchor] : Vec2{};
    const Vec2 size = anchor < detectorSizes.size() ? detectorSizes[anchor] : Vec2{};
    const Vec2 at = point->transform().position();
    // The x offset is mirrored with the facing: 1.5 with dir -1 looks 1.5 to the left of the
    // anchor.
    Collider* hit = Physics::overlapBox({at.x + offset.x * static_cast<float>(dir), at.y + offset.y}, size, 0.0f,
                                        targetlayer, false);
    // Only a change costs anything: re-pointing a handle at the same collider does not.
    if (hit != found.get()) found = hit;
  };
  if (!ignoredetect) {
    look(0, frontdetect);
    look(1, backdetect);
  }
  if (!ignoreatk) {
    look(2, atkdetect);
    if (detectpoints.size() >= 4) look(3, atkdetect2);
  }
}

// Moves the deadline on by a fixed amount instead of counting from now, so a late frame shortens
// the next wait and does not stretch the whole fade. If the step due at 10.05 runs at 10.06, the
// next is due at 10.10 and waits 0.04 s.
Sequence EnemyCls::waitOnClock(double& deadline, double seconds) {
  deadline += seconds;
  const double left = deadline - Engine::current().time().time;
  // Already due: still one frame, as every wait is.
  co_await waitSeconds(static_cast<float>(left > 0.0 ? left : 0.0));
}

// Waits, shows the body in full, then lowers its alpha every 0.05 s. The renderer is fetched from
// its handle after each wait because it may have gone in the meantime.
Sequence EnemyCls::FadeOutBody(Handle<SpriteRenderer> body, float fadeoutvalue, float wait) {
  // A step of nothing would hold the body at full for ever and the enemy out of its
  // pool: fade at the usual pace instead.
  const float step = fadeoutvalue > 0.0f ? fadeoutvalue : kDefaultFade;
  double clock = Engine::current().time().time;
  co_await waitOnClock(clock, wait);
  if (SpriteRenderer* renderer = body.get()) renderer->setAlpha(1.0f);
  co_await waitOnClock(clock, 0.05);
  float alpha = 1.0f;
  for (;;) {
    alpha -= step;
    // The margin lets an alpha that rounding left just under 0 still be drawn. With a step of 0.25
    // the body shows 0.75, 0.5, 0.25 and 0, and the next value, -0.25, ends the fade.
    if (alpha < -0.05f) {
      // Kept last, since a kind's onDeactivated may stop all sequences, this one included.
      object().setActive(false);
      co_return;
    }
    if (SpriteRenderer* renderer = body.get()) renderer->setAlpha(alpha);
    co_await waitOnClock(clock, 0.05);
  }
}

// Sets the alpha at once, without a sequence, so it can be used while the object is being
// deactivated.
void EnemyCls::FadeInBody(Handle<SpriteRenderer> body, float _value) {
  if (SpriteRenderer* renderer = body.get()) renderer->setAlpha(_value);
  if (HitSplash* flash = hitsplash.get()) flash->resetsplash();
}

void EnemyCls::ReportDead() {
  StageControl* stage = StageControl::INSTANCE.get();
  if (!stage) return;
  const int coins = state ? state->coinamount : 0;
  // A coin pool with none free drops what it has.
  for (int i = 0; i < coins; ++i) stage->VCoinPooling(transform(), {});
  // An unrecorded enemy still drops its coins, but there is no spawner entry to report it under.
  if (objindex != kUnrecorded) stage->UpdateReportDead(parentkey, tmpindex, objindex);
}

void EnemyCls::IncreaseAttackCount() {
  if (StageControl* stage = StageControl::INSTANCE.get()) stage->hud.PlayerAttackCount();
}

void EnemyCls::EvtAttack(int index) {
  EnemyState* stats = state.get();
  if (!stats) return;
  // Fires from atkpoint if there is one, otherwise from the enemy's own transform.
  stats->PoolingEvtAttack(index, atkpoint ? atkpoint->transform() : transform(), static_cast<float>(dir));
}

void EnemyCls::EvtSoundEffect(int index) {
  if (StageControl* stage = StageControl::INSTANCE.get()) stage->EvtSoundEffect(index);
}

void EnemyCls::onMovementStep(std::function<void()> handler) {
  StageControl* stage = StageControl::INSTANCE.get();
  // Without a stage the handler is dropped and not tried again later.
  if (!stage) return;
  movement_.add(stage->EvtMainMovement.add(std::move(handler)));
}

void EnemyCls::SubscribeBoundryPosition() {
  // EnemyCls is not an IERespawn itself, so the cast looks across to the derived object; kinds
  // without that interface subscribe nothing.
  auto* zoned = dynamic_cast<IERespawn*>(this);
  if (!zoned) return;
  // The captured pointer is this same enemy, so the subscription must not outlive it.
  onMovementStep([zoned] { zoned->BoundryPosition(); });
}

} // namespace duskrun
