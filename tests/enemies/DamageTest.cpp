// The land enemy struck: the hurt reaction, knocks that cannot stack, death with its
// fade back into the pool, its coins and kill, and the slot it reports.
#include "EnemyFixture.h"

#include "combat/HitSplash.h"
#include "stage/InventoryControl.h"
#include "engine/physics/RigidBody.h"

#include <cmath>

namespace duskrun::test {
namespace {

class Struck : public EnemyFixture {
protected:
  void SetUp() override {
    openField();
    placeHero({2.0f, 2.0f});
    // The stage's coin pool: plain stand-ins for the coins, held by an inventory that
    // is never switched on (only its pool is asked).
    SceneObject* holder = engine().world().createObject("Inventory");
    holder->setActive(false);
    auto* items = holder->addComponent<InventoryControl>();
    for (int i = 0; i < 3; ++i) {
      SceneObject* coin = engine().world().createObject("Coin");
      coin->setActive(false);
      items->coinpooling.push_back(coin->handle());
    }
    stage().inventory = items->handleAs<InventoryControl>();
  }
  // Coins out of the pool now, and where they came out.
  std::vector<Vec2> coinsOut() {
    std::vector<Vec2> out;
    for (const auto& coin : stage().inventory->coinpooling)
      if (coin && coin->activeSelf()) out.push_back(coin->transform().position());
    return out;
  }
  BasicEnemyCtr* standing(int id = kWanderer, Vec2 at = {14.0f, 2.0f}) {
    BasicEnemyCtr* enemy = spawn(id, at, 10.0f, 26.0f, 1);
    // Still, so only the hits move it.
    if (enemy) enemy->stopAllSequences();
    return enemy;
  }
  void kill(BasicEnemyCtr& enemy) { enemy.TakenDamage(stats(enemy).hp + 1.0f); }
  int kills() { return GameManager::INSTANCE->playdata.Result.kill; }
};

TEST_F(Struck, AHitThatLeavesItStandingCostsHitPointsAndFlashes) {
  BasicEnemyCtr* enemy = standing();
  ASSERT_TRUE(enemy);
  const float full = stats(*enemy).hp;
  enemy->Hurting();
  enemy->TakenDamage(10.0f);
  EXPECT_FLOAT_EQ(stats(*enemy).hp, full - 10.0f);
  EXPECT_FALSE(enemy->isdead);
  EXPECT_TRUE(enemy->hitsplash->isplaying);
  frames(2);
  EXPECT_EQ(enemy->anim->currentState().name, "Hurt");
  EXPECT_EQ(kills(), 0);
}

struct HurtCase {
  const char* name;
  bool canhurt;
  bool knocked;
  float hp;
  bool hurts;
};
void PrintTo(const HurtCase& c, std::ostream* out) { *out << c.name; }

class HurtReaction : public Struck, public ::testing::WithParamInterface<HurtCase> {};

// Asked before the blow's damage, so it reads the hit points the blow finds.
TEST_P(HurtReaction, PlaysOnlyWhenItMay) {
  const HurtCase c = GetParam();
  BasicEnemyCtr* enemy = standing();
  ASSERT_TRUE(enemy);
  enemy->canhurt = c.canhurt;
  stats(*enemy).hp = c.hp;
  if (c.knocked) enemy->Knock({2.0f, 0.0f}, 0.3f);
  enemy->Hurting();
  frames(2);
  EXPECT_EQ(enemy->anim->currentState().name == "Hurt", c.hurts);
}

INSTANTIATE_TEST_SUITE_P(Cases, HurtReaction,
                         ::testing::Values(HurtCase{"Alive", true, false, 30.0f, true},
                                           HurtCase{"NoHurtReaction", false, false, 30.0f, false},
                                           HurtCase{"InAKnock", true, true, 30.0f, false},
                                           HurtCase{"NoHitPointsLeft", true, false, 0.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Struck, AKnockPushesItAwayAndCannotStartAgainUntilItEnds) {
  BasicEnemyCtr* enemy = standing();
  ASSERT_TRUE(enemy);
  enemy->Knock({4.0f, 0.0f}, 0.3f);
  EXPECT_TRUE(enemy->isknock);
  EXPECT_TRUE(enemy->knocking);
  step();
  EXPECT_LT(enemy->rb->velocity().x, 0.0f) << "facing right, pushed left";
  const double started = now();
  seconds(0.15);
  // A second knock inside the first is ignored: the first still ends on time.
  enemy->Knock({4.0f, 0.0f}, 2.0f);
  ASSERT_TRUE(until([&] { return !enemy->isknock; }, 1.0));
  EXPECT_NEAR(now() - started, 0.3, 3 * kFrame);
  EXPECT_TRUE(enemy->knocking) << "lying until it gets up";
  // Half a second later, before it is up, a new knock is taken.
  seconds(0.5);
  enemy->Knock({4.0f, 0.0f}, 0.3f);
  EXPECT_TRUE(enemy->isknock);
  ASSERT_TRUE(until([&] { return !enemy->isknock; }, 1.0));
  // Up again a second after the knock ended.
  ASSERT_TRUE(until([&] { return !enemy->knocking; }, 1.3));
  frames(2);
  EXPECT_EQ(enemy->anim->currentState().name, "GetUp");
  EXPECT_EQ(enemy->rb->velocity().x, 0.0f);
}

TEST_F(Struck, DeathDropsItsCoinsCountsTheKillAndFadesItBackIntoThePool) {
  BasicEnemyCtr* enemy = standing();
  ASSERT_TRUE(enemy);
  // Five coins to drop, three free in the pool.
  stats(*enemy).coinamount = 5;
  const double died = now();
  kill(*enemy);
  EXPECT_TRUE(enemy->isdead);
  EXPECT_FALSE(enemy->bc->enabled()) << "hit boxes pass through the dead";
  const std::vector<Vec2> coins = coinsOut();
  ASSERT_EQ(coins.size(), 3u) << "three of the five dropped";
  EXPECT_EQ(coins.front(), enemy->transform().position()) << "at the enemy, no offset";
  EXPECT_EQ(kills(), 1);
  // More blows on the dead change nothing.
  enemy->TakenDamage(50.0f);
  enemy->Knock({4.0f, 4.0f}, 0.2f);
  EXPECT_FALSE(enemy->isknock);
  EXPECT_EQ(kills(), 1);
  frames(2);
  EXPECT_EQ(enemy->anim->currentState().name, "Dead");
  // A 1 s pause at full, then 21 steps of 0.05 s down to nothing; then it is off.
  seconds(0.95);
  EXPECT_FLOAT_EQ(enemy->spr->alpha(), 1.0f);
  ASSERT_TRUE(until([&] { return !enemy->object().activeSelf(); }, 2.0));
  EXPECT_NEAR(now() - died, 2.05, 2 * kFrame);
  EXPECT_FLOAT_EQ(enemy->spr->alpha(), 1.0f) << "back in the pool opaque, for its next life";
}

TEST_F(Struck, AnEnemyWithoutCoinsDropsNone) {
  BasicEnemyCtr* enemy = standing();
  ASSERT_TRUE(enemy);
  stats(*enemy).coinamount = 0;
  kill(*enemy);
  EXPECT_TRUE(coinsOut().empty());
}

TEST_F(Struck, EveryDeathCountsAKillWithOrWithoutAnExplosionToShow) {
  for (bool explosion : {true, false}) {
    BasicEnemyCtr* enemy = standing();
    ASSERT_TRUE(enemy);
    if (!explosion) stats(*enemy).deadexplosion.reset();
    const int before = kills();
    kill(*enemy);
    EXPECT_EQ(kills(), before + 1) << (explosion ? "with" : "without") << " an explosion";
    enemy->object().setActive(false);
    enemy->SetParentKey(-1, -1, -1);
  }
}

TEST_F(Struck, AFadeOfNothingStillEndsAndReturnsTheEnemy) {
  BasicEnemyCtr* enemy = standing();
  ASSERT_TRUE(enemy);
  enemy->isdead = true;
  const double started = now();
  enemy->startSequence(enemy->FadeOutBody(enemy->spr, 0.0f, 0.2f));
  ASSERT_TRUE(until([&] { return !enemy->object().activeSelf(); }, 3.0))
      << "a step of 0 fades at the usual pace instead of for ever";
  EXPECT_NEAR(now() - started, 0.2 + 1.05, 2 * kFrame);
}

TEST_F(Struck, KilledInAKnockItDiesAgainWhenTheKnockEnds) {
  BasicEnemyCtr* enemy = standing();
  ASSERT_TRUE(enemy);
  enemy->Knock({3.0f, 6.0f}, 0.4f);
  const double died = now();
  kill(*enemy);
  EXPECT_TRUE(enemy->isdead);
  EXPECT_TRUE(enemy->knocking);
  ASSERT_TRUE(until([&] { return !enemy->isknock; }, 1.0));
  frames(1);
  EXPECT_FALSE(enemy->knocking) << "the knock gives way to the death";
  EXPECT_TRUE(enemy->isdead);
  EXPECT_FALSE(enemy->isScheduled("AwakeFromKnock")) << "a dead enemy does not get up";
  // Two fades run; the first to finish sends it back.
  ASSERT_TRUE(until([&] { return !enemy->object().activeSelf(); }, 3.0));
  EXPECT_NEAR(now() - died, 2.05, 2 * kFrame);
}

struct ReportCase {
  const char* name;
  int objindex;
  bool recorded;
};
void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

class DeathReport : public Struck, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(DeathReport, ASpawnZoneSlotIsMarkedAtOnceAndAWaveEnemyNever) {
  const ReportCase c = GetParam();
  EnemyRespawn* zone = spawnZone(0);
  ASSERT_TRUE(zone);
  BasicEnemyCtr* enemy = spawn(kWanderer, {14.0f, 2.0f}, 10.0f, 26.0f, 1, 0, 0, c.objindex);
  ASSERT_TRUE(enemy);
  log_.clear();
  kill(*enemy);
  EXPECT_EQ(zone->tmp[0].isDead[1], c.recorded);
  EXPECT_FALSE(zone->tmp[0].isDead[0]);
  EXPECT_FALSE(log_.contains("nothing is recorded")) << log_.text();
}

INSTANTIATE_TEST_SUITE_P(Slots, DeathReport,
                         ::testing::Values(ReportCase{"Slot1", 1, true},
                                           ReportCase{"WaveEnemy", EnemyCls::kUnrecorded, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace duskrun::test
