// Spawn zones fill while the hero is inside and remember their dead; combat zones
// hold the hero in an arena and send a wave; boss zones bring the boss out. Through
// the hero walking (placed) into the field's zones.
#include "EnemyFixture.h"

#include "camera/CameraControl.h"
#include "enemies/DestroyOnBoss.h"
#include "save/EnemyRespawnData.h"
#include "save/mPlay.h"

namespace duskrun::test {
namespace {

// Each test starts with the hero at x 6, outside the zones, so moving it into one is a real entry.
// The same spot serves as the way out.
class Zones : public EnemyFixture {
protected:
  void SetUp() override { openField(); }
  // Inside spawn zone 0 (x 30..50), clear of both of its slots.
  void intoZone0() { placeHero({39.0f, 2.0f}, 0.1); }
  void outOfZones() { placeHero({6.0f, 2.0f}, 0.1); }
  // Enemies come in group order, then slot order, switched off ones included. Handles whose object
  // is gone are skipped, so in a zone with one group an index equals the slot only while every
  // handle is still good.
  std::vector<BasicEnemyCtr*> placedBy(EnemyRespawn& zone) {
    std::vector<BasicEnemyCtr*> out;
    for (EnemyRespawnTemp& group : zone.tmp)
      for (const auto& held : group.enemyobj)
        if (SceneObject* o = held.get()) out.push_back(o->getComponent<BasicEnemyCtr>());
    return out;
  }
  // Counts over the whole pool, active or not, by the zone number alone. Comparing it with a
  // zone's own list shows whether enemies were taken or given back without the list knowing.
  int heldFrom(int parentkey) {
    int n = 0;
    for (BasicEnemyCtr* e : enemies(false)) n += e->parentkey == parentkey ? 1 : 0;
    return n;
  }
};

TEST_F(Zones, AZoneFillsItsSlotsWhileTheHeroIsInsideAndGivesThemBackOnLeaving) {
  EnemyRespawn* zone = spawnZone(0);
  ASSERT_TRUE(zone);
  intoZone0();
  // These pointers are still read after the hero has left, which works because leaving hands the
  // enemies back to the pool instead of destroying them.
  auto placed = placedBy(*zone);
  ASSERT_EQ(placed.size(), 2u);
  for (int s = 0; s < 2; ++s) {
    EXPECT_TRUE(placed[s]->object().activeSelf()) << s;
    EXPECT_EQ(placed[s]->parentkey, 0);
    EXPECT_EQ(placed[s]->objindex, s);
    EXPECT_NEAR(stats(*placed[s]).startpos.x, zone->tmp[0].startpos[s].x, 1e-4f);
  }
  // Zone 0 spans x 30..50. Slot 1 names its own minimum of 40, while slot 0 names no range and
  // falls back to the zone's edge at 50.
  EXPECT_FLOAT_EQ(stats(*placed[1]).minX, 40.0f) << "the slot's own range";
  EXPECT_FLOAT_EQ(stats(*placed[0]).maxX, 50.0f) << "no range of its own: the zone's";
  outOfZones();
  EXPECT_EQ(activeEnemies(), 0);
  EXPECT_TRUE(zone->tmp[0].enemyobj.empty());
  EXPECT_EQ(placed[0]->GetParentKey(), -1) << "free for any zone";
  // Being switched off on leaving is not a death, so neither slot is marked.
  EXPECT_EQ(zone->tmp[0].isDead, (std::vector<bool>{false, false}));
}

TEST_F(Zones, ASlotAliveOnLeavingComesBackWholeAndOneKilledStaysEmpty) {
  EnemyRespawn* zone = spawnZone(0);
  ASSERT_TRUE(zone);
  intoZone0();
  auto placed = placedBy(*zone);
  ASSERT_EQ(placed.size(), 2u);
  // One enemy is only hurt and the other killed, so a single trip out and back tests both
  // outcomes. The flag is checked with no frame in between, which shows that the death is reported
  // within the call.
  placed[0]->TakenDamage(10.0f);
  placed[1]->TakenDamage(1000.0f);
  EXPECT_TRUE(zone->tmp[0].isDead[1]) << "recorded at the moment it dies, before the hero leaves";
  outOfZones();
  intoZone0();
  EXPECT_EQ(activeEnemies(), 1);
  auto again = placedBy(*zone);
  // The dead slot keeps its place in the list, so index 1 still means slot 1 after the refill.
  ASSERT_EQ(again.size(), 2u) << "the dead slot's enemy is held, out of sight";
  EXPECT_TRUE(again[0]->object().activeSelf());
  EXPECT_FLOAT_EQ(stats(*again[0]).hp, stats(*again[0]).defaulthp) << "back at full health";
  EXPECT_FALSE(again[1]->object().activeSelf());
}

TEST_F(Zones, ComingInAgainWhileFilledTakesNoSecondSet) {
  EnemyRespawn* zone = spawnZone(0);
  ASSERT_TRUE(zone);
  intoZone0();
  ASSERT_EQ(heldFrom(0), 2);
  // Another way in without leaving (a second collider of the hero, say).
  SceneObject& hero = motor()->object();
  // The handler is called directly, with no exit before it. A second fill would show in the pool's
  // count of enemies keyed to zone 0 or in the zone's own list, so both are checked.
  zone->onTriggerEnter(*hero.getComponent<Collider>());
  EXPECT_EQ(heldFrom(0), 2);
  EXPECT_EQ(zone->tmp[0].enemyobj.size(), 2u);
}

TEST_F(Zones, LeavingAfterTheBossStartUpEmptiedThePoolsIsHarmless) {
  EnemyRespawn* zone = spawnZone(0);
  ASSERT_TRUE(zone);
  intoZone0();
  // The pool's enemies go while the zone still holds handles to them and the hero is still inside.
  // Leaving then has to cope with handles that lead nowhere and still end with an empty list and
  // the zone not filled.
  stage().bossroad.InitBoss();
  frames(2);
  log_.clear();
  outOfZones();
  EXPECT_TRUE(zone->tmp[0].enemyobj.empty());
  EXPECT_FALSE(zone->filled());
}

TEST_F(Zones, DeathsReportedOutsideTheZonesAreLoggedAndIgnored) {
  EnemyRespawn* zone = spawnZone(0);
  ASSERT_TRUE(zone);
  // Zone 0 has one group of two slots, and each triple of zone, group and slot misses in one
  // number: zones -1 and 7, group 3, slots 9 and -2. The log is cleared every round so that an
  // earlier message cannot satisfy a later check.
  for (const auto& [p, t, o] : {std::tuple{-1, 0, 0}, {7, 0, 0}, {0, 3, 0}, {0, 0, 9}, {0, 0, -2}}) {
    log_.clear();
    stage().UpdateReportDead(p, t, o);
    EXPECT_TRUE(log_.contains("nothing is recorded")) << p << " " << t << " " << o;
  }
  EXPECT_EQ(zone->tmp[0].isDead, (std::vector<bool>{false, false}));
}

TEST_F(Zones, TheRunsSaveKeepsEachZoneByNumberAndARestoreFindsItByThatNumber) {
  // The flags are set by hand, so the save is tested without filling a zone. In the record each
  // group is its enemy id followed by one 0 or 1 per slot: {false, true} for enemy 0 becomes {0,
  // {0, 1}}.
  spawnZone(1)->tmp[0].isDead = {true};
  spawnZone(0)->tmp[0].isDead = {false, true};
  combatZone(0)->iscombat = 1;
  mPlay run;
  stage().FillEnemyZoneRecords(run);
  ASSERT_EQ(run.ERespawn.size(), 2u);
  EXPECT_EQ(run.ERespawn[0], (EnemyRespawnData{0, {{0, {0, 1}}}}));
  EXPECT_EQ(run.ERespawn[1], (EnemyRespawnData{1, {{4, {1}}, {3, {0}}}}));
  EXPECT_EQ(run.ECombat, (std::vector<std::uint8_t>{1}));

  // The flags are cleared but keep their number of slots, so any that are set afterwards come from
  // the restore alone.
  for (int z = 0; z < 2; ++z)
    for (EnemyRespawnTemp& group : spawnZone(z)->tmp) group.isDead.assign(group.isDead.size(), false);
  // Listed out of order, zone 1 first as a save that left a zone out would: the
  // record's number decides. A short list leaves the slots past it alive, and a group
  // of another enemy is not restored.
  log_.clear();
  // Zone 1's first group matches enemy 4 and is marked dead, while its second holds enemy 3, not
  // 9, and stays alive. Zone 0 has two slots but the record gives one flag, so the result is
  // {true, false}. Zone 5 exists nowhere and is only logged.
  stage().RestoreEnemyZones({{1, {{4, {1}}, {9, {1}}}}, {0, {{0, {1}}}}, {5, {{0, {1}}}}});
  EXPECT_EQ(spawnZone(0)->tmp[0].isDead, (std::vector<bool>{true, false}));
  EXPECT_EQ(spawnZone(1)->tmp[0].isDead, (std::vector<bool>{true}));
  EXPECT_EQ(spawnZone(1)->tmp[1].isDead, (std::vector<bool>{false}));
  EXPECT_TRUE(log_.contains("is of enemy 9")) << log_.text();
  EXPECT_TRUE(log_.contains("spawn zone 5, which the stage does not have")) << log_.text();
}

// ---- combat ----------------------------------------------------------------------

class Combat : public Zones {
protected:
  void intoArena() { placeHero({84.0f, 2.0f}, 0.1); }
  // Sent so far, and the most out at once, over `seconds`, killing each enemy
  // `killAfter` seconds after it comes out (never when negative).
  struct Tally {
    int most = 0;
  };
  // The condition given to until() always returns false, so it serves as a callback run before
  // each frame for the whole time. An enemy is timed from the first frame it is seen active.
  Tally watch(double seconds, double killAfter) {
    Tally tally;
    std::map<BasicEnemyCtr*, double> outSince;
    until(
        [&] {
          int out = 0;
          for (BasicEnemyCtr* e : enemies()) {
            ++out;
            // A dying enemy still counts as out until it is switched off, but it is not struck
            // again.
            if (e->isdead) continue;
            auto [it, fresh] = outSince.try_emplace(e, now());
            if (killAfter >= 0 && now() - it->second >= killAfter) e->TakenDamage(1000.0f);
            (void)fresh;
          }
          // Enemies that went back to the pool are forgotten, because the same object can be sent
          // again and must then get a fresh start time. erase() returns the next entry, which
          // keeps the loop valid.
          for (auto it = outSince.begin(); it != outSince.end();)
            it = it->first->object().activeSelf() ? std::next(it) : outSince.erase(it);
          tally.most = std::max(tally.most, out);
          return false;
        },
        seconds);
    return tally;
  }
};

TEST_F(Combat, TheArenaHoldsTheHeroSendsItsWaveAndThenLetsGo) {
  EnemyRespawn* arena = combatZone(0);
  ASSERT_TRUE(arena);
  ASSERT_EQ(arena->maxcombatenemy, 3);
  intoArena();
  EXPECT_FALSE(arena->getComponent<BoxCollider>()->enabled()) << "it triggers once";
  EXPECT_EQ(arena->combatenemylist.size(), 2u) << "one enemy held per slot";
  EXPECT_EQ(state().min, 77.0f);
  EXPECT_EQ(state().max, 91.0f);
  // The camera-change box over the arena locks the view on it.
  CameraControl& camera = *stage().cameracontrol;
  EXPECT_TRUE(camera.lockcamera);
  EXPECT_EQ(camera.lockposition, (Vec2{84.0f, 8.0f}));
  placeHero({60.0f, 2.0f}, 0.1);
  EXPECT_GE(position().x, 77.0f) << "kept in the arena";
  // Nothing comes for 3.8 s (the caption), then one every 0.4 s while it may.
  seconds(3.5);
  EXPECT_EQ(activeEnemies(), 0);
  // The list holds two enemies but four are to be sent, so the wave can finish only if killed ones
  // are used again. That is why each is killed half a second after it appears.
  const Tally tally = watch(12.0, 0.5);
  EXPECT_LE(tally.most, 2) << "never more out than the list holds";
  EXPECT_EQ(arena->combatenemycount, 4) << "maxcombatenemy 3 sends four";
  EXPECT_EQ(arena->iscombat, 1);
  EXPECT_TRUE(arena->combatenemylist.empty());
  EXPECT_EQ(heldFrom(0), 0) << "the wave's enemies are free again";
  EXPECT_FALSE(stage().cameracontrol->lockcamera);
  // The view the zone goes back to replaces the lock, and its clamp ends at x 86.
  EXPECT_FLOAT_EQ(stage().cameracontrol->vclampX.y, 86.0f);
  placeHero({60.0f, 2.0f}, 0.1);
  EXPECT_NEAR(position().x, 60.0f, 0.1f) << "free to go";
}

class WaveSize : public Combat, public ::testing::WithParamInterface<int> {};

// The count is one more than the field says: 0 still sends one enemy and 4 sends five.
TEST_P(WaveSize, MaxcombatenemyNSendsNPlusOne) {
  const int max = GetParam();
  EnemyRespawn* arena = combatZone(0);
  ASSERT_TRUE(arena);
  arena->maxcombatenemy = max;
  intoArena();
  // The time allows 4 s for the 3.8 s wait, 0.4 s for each enemy sent and 6 s for the last ones to
  // die: 10.4 s for a maximum of 0 and 12 s for 4.
  watch(4.0 + 0.4 * (max + 1) + 6.0, 0.3);
  EXPECT_EQ(arena->combatenemycount, max + 1);
  EXPECT_EQ(arena->iscombat, 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, WaveSize, ::testing::Values(0, 4),
                         [](const auto& info) { return "Max" + std::to_string(info.param); });

TEST_F(Combat, TheHerosDeathEndsTheCombatAndCountsItDone) {
  EnemyRespawn* arena = combatZone(0);
  ASSERT_TRUE(arena);
  intoArena();
  // Past the 3.8 s wait, so at least one enemy is out when the hero dies.
  seconds(4.5);
  ASSERT_GT(activeEnemies(), 0);
  state().revivechance = 1;
  hero().TakenDamage(10000.0f);
  ASSERT_TRUE(hero().Isdead());
  // Just over one 0.4 s sending interval: the combat has to notice the death by then, with enemies
  // still unsent, and set the hero's limits back from 77 and 91 to 0.
  seconds(0.45);
  EXPECT_EQ(arena->iscombat, 1);
  EXPECT_EQ(state().min, 0.0f);
  EXPECT_EQ(state().max, 0.0f);
}

TEST_F(Combat, AnArenaWithNothingToSendIsOverAtOnce) {
  EnemyRespawn* arena = combatZone(0);
  ASSERT_TRUE(arena);
  // Every wanderer of the pool is out elsewhere.
  for (BasicEnemyCtr* e : enemies(false))
    if (e->GetID() == kWanderer) e->SetParentKey(5, 0, 0);
  // Wanderers keyed to zone 5 are not free, so the arena finds none to hold. The combat has to be
  // marked done on entry, without waiting out the 3.8 s.
  intoArena();
  EXPECT_TRUE(arena->combatenemylist.empty());
  EXPECT_EQ(arena->iscombat, 1);
  placeHero({60.0f, 2.0f}, 0.1);
  EXPECT_NEAR(position().x, 60.0f, 0.1f) << "the hero is not shut in with nobody";
}

TEST_F(Combat, AnArenaWithNoCameraToGoBackToOnlyEndsTheLock) {
  EnemyRespawn* arena = combatZone(0);
  ASSERT_TRUE(arena);
  // An empty setting has a size of 0, which must not reach the camera. With the wanderers taken as
  // well, the combat ends on entry and goes straight to putting the camera back.
  arena->resetcamcombat = {};
  for (BasicEnemyCtr* e : enemies(false))
    if (e->GetID() == kWanderer) e->SetParentKey(5, 0, 0);
  CameraControl& camera = *stage().cameracontrol;
  // Locked by hand, since the hero will stand clear of the box that normally does it. Only the end
  // of the combat can then release it.
  camera.lockcamera = true;
  const float size = camera.cam_size;
  log_.clear();
  // In the arena, clear of its camera-change box.
  placeHero({79.0f, 2.0f}, 0.1);
  EXPECT_EQ(arena->iscombat, 1);
  EXPECT_FALSE(camera.lockcamera);
  EXPECT_FLOAT_EQ(camera.cam_size, size) << "never a view of no size";
  EXPECT_TRUE(log_.contains("no camera to go back to")) << log_.text();
}

TEST_F(Combat, AFinishedCombatOfTheSaveNeverStarts) {
  // The list has one entry per combat zone, in order, so {1} marks arena 0 as done.
  stage().RestoreCombatZones({1});
  EnemyRespawn* arena = combatZone(0);
  ASSERT_TRUE(arena);
  EXPECT_EQ(arena->iscombat, 1);
  intoArena();
  // Longer than the 3.8 s before a first enemy would come, so an empty field means that no wave
  // was started.
  seconds(5.0);
  EXPECT_EQ(activeEnemies(), 0);
  EXPECT_EQ(state().max, 0.0f);
}

// ---- boss --------------------------------------------------------------------------

TEST_F(Zones, ReadyingTheFightClearsWhatTheStageListsForIt) {
  World& world = engine().world();
  SceneObject* wall = world.createObject("Wall");
  SceneObject* prop = world.createObject("Prop");
  // The handles turn false once their objects are destroyed, which the raw pointers could not
  // show.
  Handle<SceneObject> keptWall = wall->handle(), keptProp = prop->handle();
  auto* list = stage().object().addComponent<DestroyOnBoss>();
  // The empty handle stands for an entry whose object is already gone; it must be passed over
  // without trouble.
  list->destroylist = {wall->handle(), prop->handle(), Handle<SceneObject>{}};
  stage().bossroad.ReadyBoss();
  frames(1);
  EXPECT_FALSE(keptWall);
  EXPECT_FALSE(keptProp);
}

TEST_F(Zones, ABossZoneMetBeforeTheBossWaitsForItThenBringsItOut) {
  // A boss zone of its own, with its slot, in the open ground.
  SceneObject* zoneObject = engine().world().createObject("2", stage().enemyrespawngroup.get());
  Handle<SceneObject> kept = zoneObject->handle();
  zoneObject->setActive(false);
  zoneObject->setLayer(Layers::index("Trigger"));
  zoneObject->transform().setPosition({16.0f, 4.0f});
  auto* box = zoneObject->addComponent<BoxCollider>();
  box->setTrigger(true);
  box->setSize({4.0f, 4.0f});
  auto* zone = zoneObject->addComponent<EnemyRespawn>();
  zone->type = EnemyRespawn::Type::Boss;
  zone->tmp = {EnemyRespawnTemp{0, {{20.0f, 2.0f}}, {12.0f}, {24.0f}, {}, {}, {}}};
  zone->isboundry = true;
  zone->min = 12.0f;
  zone->max = 24.0f;
  zoneObject->setActive(true);
  // The box is centred on (16, 4) and 4 units wide and high, so it covers x 14..18 and y 2..6 and
  // the hero stands in it.
  placeHero({16.0f, 2.0f}, 0.2);
  EXPECT_TRUE(zoneObject->activeSelf()) << "no boss yet: it waits";
  EXPECT_FALSE(zone->isDestroyed());
  // The hero has not moved, so no new entry tells the zone about the boss: it has to find out
  // while the hero stays inside.
  stage().bossroad.InitBoss();
  frames(2);
  SceneObject* boss = stage().bossroad.bossobj.get();
  ASSERT_TRUE(boss);
  EXPECT_TRUE(boss->activeSelf());
  EXPECT_EQ(boss->transform().position(), (Vec2{20.0f, 2.0f}));
  EXPECT_EQ(state().min, 12.0f);
  EXPECT_EQ(state().max, 24.0f);
  frames(1);
  EXPECT_FALSE(kept) << "the zone is gone";
}

} // namespace
} // namespace duskrun::test
