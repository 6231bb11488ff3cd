// The stages as shipped: their zones, arenas and boss places build without a report,
// and the pools hold every slot at once.
#include "StageFixture.h"

#include "combat/IERespawn.h"
#include "enemies/BasicEnemyCtr.h"
#include "enemies/EnemyRespawn.h"
#include "enemies/EnemyState.h"
#include "stage/InventoryControl.h"
#include "engine/physics/Physics.h"
#include "stage/IEnemyZone.h"

#include <map>

namespace duskrun::test {
namespace {

// One row per shipped stage. The stage id goes into the opened stage as text, and the two counts
// are exact, so adding or removing a zone in the stage data means changing its row.
struct StageCase {
  const char* name;
  const char* path;
  int stageid;
  int spawnZones;  // with the boss zone
  int combatZones;
};
// GoogleTest finds this through the type's namespace and prints the name instead of the raw bytes.
void PrintTo(const StageCase& c, std::ostream* out) { *out << c.name; }

class ShippedStage : public StageFixture, public ::testing::WithParamInterface<StageCase> {};

TEST_P(ShippedStage, BuildsItsZonesAndPoolsEnoughEnemiesForEverySlot) {
  const StageCase c = GetParam();
  openStage(0, c.path, "1", {{"stage", std::to_string(c.stageid)}});
  StageControl& stage = *StageControl::INSTANCE;
  EXPECT_FALSE(log_.contains("[error]")) << log_.text();
  EXPECT_FALSE(log_.contains("zone named")) << log_.text();
  ASSERT_EQ(static_cast<int>(stage.enemyrespawnslist.size()), c.spawnZones);
  ASSERT_TRUE(stage.enemycombatgroup);
  EXPECT_EQ(static_cast<int>(stage.enemycombatgroup->transform().childCount()), c.combatZones);
  // Every slot of every zone can be out at once.
  std::map<int, int> slots, pooled;
  // The lambda returns nothing because ASSERT_TRUE needs a void function. A failed assert leaves
  // only this call, so the loops below still check the remaining zones.
  auto count = [&](SceneObject& zone) {
    auto* respawn = zone.getComponent<EnemyRespawn>();
    ASSERT_TRUE(respawn) << zone.path();
    // Boss zones are left out, so no pool entry is demanded for them.
    if (respawn->type == EnemyRespawn::Type::Boss) return;
    // Groups with the same enemy id add up across zones: 3 slots in one zone and 2 in another need
    // 5 pooled enemies.
    for (const EnemyRespawnTemp& group : respawn->tmp) slots[group.id] += group.slotCount();
  };
  for (Transform* zone : stage.enemyrespawngroup->transform().children()) count(zone->object());
  for (Transform* zone : stage.enemycombatgroup->transform().children()) count(zone->object());
  for (const PooledObject& entry : stage.pools.enemypoolings) ++pooled[entry.respawn->GetID()];
  // Reading pooled[id] for an enemy without a pool gives 0, so a missing type fails here with its
  // id. Spare enemies are allowed.
  for (const auto& [id, n] : slots) EXPECT_GE(pooled[id], n) << "enemy " << id;
}

// The last argument names each case by its name field, which has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Stages, ShippedStage,
                         ::testing::Values(StageCase{"Sandbox", "Stage/sandbox", 0, 2, 1},
                                           StageCase{"Stage0", "Stage/0", 0, 4, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stage 0 ends in DarkRus's arena: the walk-in, the boss's place on the arena floor
// (x 808.89..860.12, the floor just under y -238.18), the fight, in that order.
class StageZero : public StageFixture {};

TEST_F(StageZero, TheRouteEndsInTheBossArena) {
  openStage(0, "Stage/0", "1", {{"stage", "0"}});
  StageControl& stage = *StageControl::INSTANCE;
  EXPECT_EQ(stage.bgm, 5);
  EnemyRespawn* boss = nullptr;
  // Entries that are not an EnemyRespawn are skipped by the cast. With several boss zones the last
  // one would win.
  for (const auto& zone : stage.enemyrespawnslist)
    if (auto* respawn = dynamic_cast<EnemyRespawn*>(zone.get()); respawn && respawn->type == EnemyRespawn::Type::Boss)
      boss = respawn;
  ASSERT_TRUE(boss);
  ASSERT_FALSE(boss->tmp.empty());
  const Vec2 at = boss->tmp[0].startpos[0];
  EXPECT_GT(at.x, 808.89f);
  EXPECT_LT(at.x, 860.12f);
  EXPECT_TRUE(boss->isboundry);
  EXPECT_FLOAT_EQ(boss->min, 808.89f);
  EXPECT_FLOAT_EQ(boss->max, 860.12f);
  // The ray starts one unit above the boss's place and reaches four below it, on the Ground layer
  // alone. A floor at -240 is thus found only for a place between about -241 and -236.
  const RaycastHit floor = Physics::raycast({at.x, at.y + 1.0f}, {0.0f, -1.0f}, 5.0f, LayerMask{1} << Layers::index("Ground"));
  ASSERT_TRUE(floor);
  EXPECT_NEAR(floor.point.y, -240.0f, 0.01f) << "a hero on it stands below -238.18";
  // A tag that no child carries leaves its 0, which fails the checks below. Where a tag repeats,
  // the last child counts.
  float walkIn = 0.0f, fight = 0.0f, checkpoint = 0.0f;
  for (Transform* zone : stage.transform().children()) {
    const SceneObject& o = zone->object();
    if (o.compareTag("BossZone")) walkIn = zone->position().x;
    if (o.compareTag("BossFight")) fight = zone->position().x;
    if (o.compareTag("CheckPoint")) checkpoint = zone->position().x;
  }
  EXPECT_GT(checkpoint, 0.0f) << "a checkpoint on the way";
  EXPECT_GT(walkIn, 700.0f);
  EXPECT_LT(walkIn, boss->transform().position().x - 10.0f);
  EXPECT_LT(boss->transform().position().x - 21.0f, fight) << "its zone begins before the fight zone";
}

TEST_F(StageZero, AKilledGhoulDropsItsCoinsFromTheStagesCoinPool) {
  openStage(0, "Stage/0", "1", {{"stage", "0"}});
  StageControl& stage = *StageControl::INSTANCE;
  ASSERT_TRUE(stage.inventory);
  auto coinsOut = [&] {
    int n = 0;
    for (const auto& coin : stage.inventory->coinpooling) n += coin && coin->activeSelf() ? 1 : 0;
    return n;
  };
  const int before = coinsOut();
  SceneObject* ghoul = stage.pools.PoolingEnemy(0, {30.0f, -236.0f}, 26.0f, 34.0f, 1000, 0, 0);
  ASSERT_TRUE(ghoul);
  ghoul->setActive(true);
  frames(2);
  auto* enemy = ghoul->getComponent<BasicEnemyCtr>();
  enemy->TakenDamage(1000.0f);
  // No frame runs between the hit and this count, so the coins must come out within TakenDamage
  // itself. Coins already out are subtracted, and the next check keeps 0 == 0 from passing.
  EXPECT_EQ(coinsOut() - before, enemy->state->coinamount);
  EXPECT_GT(enemy->state->coinamount, 0);
}

} // namespace
} // namespace duskrun::test
