/*
 * Reacts to the hero entering or leaving a trigger zone: it takes enemies from the stage's pool,
 * places them and gives them back, brings out the boss, or runs a timed wave. Entry branches on
 * the zone's type. Enemy zones fill at once and empty on exit, while boss and combat zones start a
 * sequence that runs over many frames. Each pooled enemy is handed the zone's number and its
 * group's index, which later tie it back to its place here. The stage, its pools and the hero are
 * reached through StageControl::INSTANCE, and without a stage the zone does nothing.
 */
#include "enemies/EnemyRespawn.h"

#include "camera/CameraControl.h"
#include "combat/IERespawn.h"
#include "combat/IHero.h"
#include "enemies/EnemyCls.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "stage/StageControl.h"

#include <charconv>

namespace duskrun {

namespace {
// Evaluated during static initialization for the registration alone, so the bool is never read.
// The strings are what a template writes for zonetype.
[[maybe_unused]] const bool kTypes = registerEnum<EnemyRespawn::Type>({{"Enemy", EnemyRespawn::Type::Enemy},
                                                                       {"Boss", EnemyRespawn::Type::Boss},
                                                                       {"Combat", EnemyRespawn::Type::Combat}});

// Seconds between two passes of the wave loop, both while sending and while waiting for the last
// enemies to go, so two enemies come in at least 0.4 s apart.
constexpr float kCombatTurn = 0.4f;

// Looked up anew on each pass of the wave loop instead of being kept across a wait, since the
// stage or its hero may be gone when the sequence resumes.
IHero* stageHero() {
  StageControl* stage = StageControl::INSTANCE.get();
  return stage ? stage->hero() : nullptr;
}
} // namespace

DUSKRUN_COMPONENT(EnemyRespawn) {
  type.field("zonetype", &EnemyRespawn::type)
      .field("tmp", &EnemyRespawn::tmp)
      .field("tmpenemy", &EnemyRespawn::tmpenemy)
      .field("tmpindex", &EnemyRespawn::tmpindex)
      .field("maxcombatenemy", &EnemyRespawn::maxcombatenemy)
      .field("combatenemycount", &EnemyRespawn::combatenemycount)
      .field("combatenemylist", &EnemyRespawn::combatenemylist)
      .field("resetcamcombat", &EnemyRespawn::resetcamcombat)
      .field("iscombat", &EnemyRespawn::iscombat)
      .field("isboundry", &EnemyRespawn::isboundry)
      .field("min", &EnemyRespawn::min)
      .field("max", &EnemyRespawn::max);
}

// The name counts only if the whole of it is a non-negative number: "12" gives 12, while "12b",
// "-1" or an empty name falls back to the sibling index, or to 0 for an object without a parent.
void EnemyRespawn::onCreated() {
  const std::string& name = object().name();
  int number = -1;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
  if (error == std::errc{} && end == name.data() + name.size() && number >= 0) {
    zoneindex_ = number;
  } else {
    zoneindex_ = object().parent() ? object().transform().siblingIndex() : 0;
    logWarning("zone \"", object().path(), "\": its name must be its number among the zones; keyed ", zoneindex_);
  }
  // Every slot starts alive, whatever the template listed.
  for (EnemyRespawnTemp& group : tmp) {
    group.isDead.resize(group.startpos.size(), false);
    group.enemyobj.reserve(group.startpos.size());
    group.enemyslot.reserve(group.startpos.size());
  }
}

// With iscombat set, startCombat returns at its first check, so the fight stays off even if an
// entry is still reported after the box is disabled.
void EnemyRespawn::disarmCombat() {
  iscombat = 1;
  if (auto* box = getComponent<BoxCollider>()) box->setEnabled(false);
}

// The lists count only when both hold the slot; one alone is ignored. Without them the zone's box
// gives the range, and without a box the range shrinks to the slot's own x. That path indexes
// startpos, so `slot` must be a valid index there.
void EnemyRespawn::slotRange(const EnemyRespawnTemp& group, int slot, float& low, float& high) const {
  const auto s = static_cast<size_t>(slot);
  if (s < group.min.size() && s < group.max.size()) {
    low = group.min[s];
    high = group.max[s];
    return;
  }
  const Vec2 at = group.startpos[s];
  low = high = at.x;
  if (const auto* box = getComponent<BoxCollider>()) {
    Vec2 lower, upper;
    box->bounds(lower, upper);
    low = lower.x;
    high = upper.x;
  }
}

void EnemyRespawn::onTriggerEnter(Collider& other) {
  if (!other.object().compareTag(kPlayerTag)) return;
  switch (type) {
  case Type::Enemy:
    fillZone();
    break;
  case Type::Boss:
    // The zone lives on while bossmotor waits for the boss, so a second entry in that time must
    // not start a second sequence.
    if (entered_) return;
    entered_ = true;
    startSequence(bossmotor());
    break;
  case Type::Combat:
    startCombat();
    break;
  }
}

void EnemyRespawn::onTriggerExit(Collider& other) {
  if (type == Type::Enemy && other.object().compareTag(kPlayerTag)) freeZone();
}

// --- enemy zones -----------------------------------------------------------------------

void EnemyRespawn::fillZone() {
  // Already out (the hero came in again by another of its colliders, or without
  // leaving): a second fill would take a second set from the pool.
  if (filled_) return;
  StageControl* stage = StageControl::INSTANCE.get();
  if (!stage) return;
  filled_ = true;
  // Starts at -1 because the loop increments first, giving the first group key 0. Groups the pool
  // has nothing for are counted too, so the key stays the group's index in tmp.
  tmpindex = -1;
  for (EnemyRespawnTemp& group : tmp) {
    ++tmpindex;
    for (int s = 0; s < group.slotCount(); ++s) {
      float low = 0.0f, high = 0.0f;
      slotRange(group, s, low, high);
      SceneObject* enemy = stage->pools.PoolingEnemy(group.id, group.startpos[static_cast<size_t>(s)], low, high,
                                                     zoneindex_, tmpindex, s);
      // The pool ran out of that kind: the slot stays empty this time.
      if (!enemy) continue;
      // A dead slot's enemy stays held, and out of sight.
      if (!group.isDead[static_cast<size_t>(s)]) enemy->setActive(true);
      // The two lists grow together, because an enemy's place in enemyobj is not its slot number
      // once a slot was skipped. If the pool fails slot 1 of three, enemyobj holds two enemies and
      // enemyslot holds 0 and 2.
      group.enemyobj.push_back(enemy);
      group.enemyslot.push_back(s);
      tmpenemy = enemy;
    }
  }
}

// Each enemy is asked whether it died before its keys are cleared and it is switched off. A slot
// already marked dead is not asked again, so the unused enemy held for it cannot bring the slot
// back to life.
void EnemyRespawn::freeZone() {
  for (EnemyRespawnTemp& group : tmp) {
    for (size_t i = 0; i < group.enemyobj.size(); ++i) {
      SceneObject* enemy = group.enemyobj[i].get();
      // Gone with the pools at the boss's start-up.
      if (!enemy) continue;
      auto* placed = enemy->getComponent<IERespawn>();
      const auto slot = static_cast<size_t>(group.enemyslot[i]);
      if (placed && slot < group.isDead.size() && !group.isDead[slot]) group.isDead[slot] = placed->CheckDead();
      if (placed) placed->SetParentKey(-1, -1, -1);
      enemy->setActive(false);
    }
    group.enemyobj.clear();
    group.enemyslot.clear();
  }
  filled_ = false;
}

// --- boss zones ------------------------------------------------------------------------

Sequence EnemyRespawn::bossmotor() {
  // The boss is built when the hero reaches the stage's boss trigger; a placement
  // zone met first waits for it rather than going and leaving the fight without one.
  for (;;) {
    StageControl* stage = StageControl::INSTANCE.get();
    if (!stage) co_return;
    if (stage->bossroad.bossobj) break;
    co_await nextFrame();
  }
  // No wait lies between the loop's last check and this line, so the stage tested there can be
  // dereferenced.
  StageControl& stage = *StageControl::INSTANCE;
  Vec2 at = transform().position();
  if (!tmp.empty() && !tmp.front().startpos.empty()) at = tmp.front().startpos.front();
  else logWarning("boss zone \"", object().path(), "\": no slot says where the boss goes; it comes out here");
  stage.bossroad.PrepareBoss(at);
  if (isboundry)
    if (IHero* current = stage.hero()) current->SetBoundryPosition(min, max);
  // The zone's own object goes last, so whatever reads its fields has to come before this.
  object().world().destroy(&object());
}

// --- combat zones ----------------------------------------------------------------------

void EnemyRespawn::startCombat() {
  // entered_ blocks a second start while the fight runs; iscombat blocks one already fought or
  // disarmed. entered_ is set only once a stage is found, so an entry without one can be tried
  // again.
  if (iscombat || entered_) return;
  StageControl* stage = StageControl::INSTANCE.get();
  if (!stage) return;
  entered_ = true;
  if (auto* box = getComponent<BoxCollider>()) box->setEnabled(false);
  tmpindex = -1;
  for (EnemyRespawnTemp& group : tmp) {
    ++tmpindex;
    for (int s = 0; s < group.slotCount(); ++s) {
      float low = 0.0f, high = 0.0f;
      slotRange(group, s, low, high);
      // kUnrecorded takes the slot's place, so a wave enemy's death marks no slot. The group index
      // is still passed, and combatmotor reads it back to find where the enemy comes in.
      SceneObject* enemy = stage->pools.PoolingEnemy(group.id, group.startpos[static_cast<size_t>(s)], low, high,
                                                     zoneindex_, tmpindex, EnemyCls::kUnrecorded);
      if (!enemy) continue;
      enemy->setActive(false);
      combatenemylist.push_back(enemy);
    }
  }
  if (combatenemylist.empty()) {
    // Nothing to send: no fight, and the hero is not shut in with nobody.
    logWarning("combat zone \"", object().path(), "\": the pool holds none of its enemies; the combat is over at once");
    // Returning here skips the boundary below; endCombat also sets iscombat, so the zone does not
    // try again.
    endCombat();
    return;
  }
  startSequence(combatmotor());
  if (isboundry)
    if (IHero* current = stage->hero()) current->SetBoundryPosition(min, max);
}

// Sends one enemy per pass until the wave is spent, then polls until none is active. A missing or
// dead hero breaks the loop early, and endCombat runs all the same.
Sequence EnemyRespawn::combatmotor() {
  co_await waitSeconds(1.3f);
  if (StageControl* stage = StageControl::INSTANCE.get()) stage->captions.PlayTextAnimation(kCombatCaption);
  co_await waitSeconds(2.5f);
  Random& random = Engine::current().random();
  for (;;) {
    IHero* current = stageHero();
    if (!current || current->Isdead()) break;
    // The count starts at 0 and the test includes the limit, so a maxcombatenemy of 4 sends five
    // enemies. One that has died and switched itself off is picked again, so a wave can be larger
    // than the list. With all of them out, nothing is counted and the next pass tries again.
    if (combatenemycount <= maxcombatenemy) {
      SceneObject* next = nullptr;
      for (const Handle<SceneObject>& held : combatenemylist)
        if (SceneObject* enemy = held.get(); enemy && !enemy->activeSelf()) {
          next = enemy;
          break;
        }
      auto* placed = next ? next->getComponent<IERespawn>() : nullptr;
      const int group = placed ? placed->GetTempIndex() : -1;
      if (placed && group >= 0 && group < static_cast<int>(tmp.size()) &&
          !tmp[static_cast<size_t>(group)].startpos.empty()) {
        const EnemyRespawnTemp& from = tmp[static_cast<size_t>(group)];
        float low = 0.0f, high = 0.0f;
        // Slot 0 of the enemy's group serves all its enemies, as their own slot was not kept. With
        // a range of 10 to 30 they come in at x 11 facing right or at x 29 facing left.
        slotRange(from, 0, low, high);
        const float y = from.startpos.front().y;
        // In at either edge of the arena, facing into it.
        if (random.range(0, 2) == 0) placed->InitRespawn({low + 1.0f, y}, low, high, 1);
        else placed->InitRespawn({high - 1.0f, y}, low, high, -1);
        if (auto* kept = next->getComponent<EnemyCls>()) kept->SubscribeBoundryPosition();
        next->setActive(true);
        ++combatenemycount;
      }
      co_await waitSeconds(kCombatTurn);
      continue;
    }
    bool anyOut = false;
    for (const Handle<SceneObject>& held : combatenemylist)
      if (SceneObject* enemy = held.get(); enemy && enemy->activeSelf()) anyOut = true;
    if (!anyOut) break;
    co_await waitSeconds(kCombatTurn);
  }
  endCombat();
}

// Reached with or without a fight, and possibly after the stage is gone, so the stage is checked
// before the hero and camera are used, while the keys are cleared regardless.
void EnemyRespawn::endCombat() {
  for (const Handle<SceneObject>& held : combatenemylist)
    if (SceneObject* enemy = held.get())
      if (auto* placed = enemy->getComponent<IERespawn>()) placed->SetParentKey(-1, -1, -1);
  combatenemylist.clear();
  StageControl* stage = StageControl::INSTANCE.get();
  if (IHero* current = stage ? stage->hero() : nullptr) current->ReleaseBoundryPosition();
  if (CameraControl* camera = stage ? stage->cameracontrol.get() : nullptr) {
    const ResetCameraCombat& to = resetcamcombat;
    if (to.size > 0.0f) {
      camera->ChangeCameraPerspective(to.size, to.smooth, false, Vec2{}, to.vclampX, to.vclampY, to.voffset);
    } else {
      // No preset to go back to: only the lock ends, rather than a view of no size.
      logWarning("combat zone \"", object().path(), "\": no camera to go back to (resetcamcombat.size); the lock ends");
      // Handing the camera its own current size and smoothing keeps the view as it is.
      camera->ChangeCameraPerspective(camera->cam_size, camera->smooth, false, Vec2{});
    }
  }
  iscombat = 1;
}

} // namespace duskrun
