// The hero's stat rules: modifier lists, the bar mapping, the model's numbers
// becoming the live stats, recovery, regeneration and the damage a hit deals.
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "player/HealthMapping.h"
#include "manager/ModelSO.h"
#include "player/State.h"
#include "player/StateMod.h"

#include <gtest/gtest.h>

#include <vector>

namespace duskrun {
namespace {

// Checks the hero's numbers without a stage: modifier lists and the bar mapping on their own, then
// a State component filled from a ModelSO. The fixture builds a model with base stats and upgrade
// lists, and each State test calls InitState first, since the maxima and modifiers that recovery,
// regeneration, revival and damage rely on come from there. Time is set by hand, because no frame
// is run.
TEST(StateMod, RemovesOnlyTheFirstEqualValueAndSumsInOrder) {
  struct Case {
    std::vector<float> start;
    float removed;
    std::vector<float> left;
  };
  // A duplicate loses only its first copy, so removing 1 from 1, 2, 1 leaves 2, 1. A value that is
  // absent, or an empty list, changes nothing.
  const Case cases[] = {
      {{1.0f, 2.0f, 1.0f}, 1.0f, {2.0f, 1.0f}},
      {{1.0f, 2.0f}, 5.0f, {1.0f, 2.0f}},
      {{}, 1.0f, {}},
  };
  for (const Case& c : cases) {
    StateMod mod;
    for (float v : c.start) mod.addMod(v);
    mod.removeMod(c.removed);
    EXPECT_EQ(mod.mod_values, c.left);
    float sum = 0.0f;
    for (float v : c.left) sum += v;
    EXPECT_FLOAT_EQ(mod.GetTotalValue(), sum);
    EXPECT_FLOAT_EQ(mod.GetTotalValue(), sum) << "the running total starts again at 0";
  }
}

TEST(HealthMapping, MapsLinearlyWithoutClamping) {
  EXPECT_FLOAT_EQ(HealthMapping::MappingValue(25.0f, 0.0f, 100.0f, 0.0f, 1.0f), 0.25f);
  // Input outside the source range gives output outside the target range, so a caller that needs 0
  // to 1 must limit it itself.
  EXPECT_FLOAT_EQ(HealthMapping::MappingValue(150.0f, 0.0f, 100.0f, 0.0f, 1.0f), 1.5f);
  EXPECT_FLOAT_EQ(HealthMapping::MappingValue(-10.0f, 0.0f, 100.0f, 0.0f, 1.0f), -0.1f);
  // Halfway through 0 to 10 lands halfway through 100 to 200: 100 + 5 / 10 * 100 = 150.
  EXPECT_FLOAT_EQ(HealthMapping::MappingValue(5.0f, 0.0f, 10.0f, 100.0f, 200.0f), 150.0f);
}

class StatsTest : public ::testing::Test {
protected:
  Engine engine;
  ModelSO model;
  State* state = nullptr;

  void SetUp() override {
    model.id = 1;
    model.model_name = "Sera";
    model.hp = 90.0f;
    model.mana = 12.0f;
    model.damage = 10.0f;
    model.speed = 410.0f;
    model.jumpforce = 16.0f;
    model.defend = 1.2f;
    model.projectileamounts = {3, 2};
    // The lists are upgrades for hit points, damage, mana and defence, in that order. They sum to
    // 15, 5, 4 and 0.25, which the expected values below add to the base stats.
    model.getMod({10.0f, 5.0f}, {2.0f, 3.0f}, {4.0f}, {0.25f});
    // The component lives on an object in the engine's world, so the fixture keeps a plain pointer
    // and frees nothing.
    state = engine.world().createObject("hero")->addComponent<State>();
  }
};

TEST_F(StatsTest, InitStateAddsUpgradesToEveryStatButSpeedAndJump) {
  state->InitState(model);
  EXPECT_EQ(state->id, 1);
  EXPECT_EQ(state->charactername, "Sera");
  EXPECT_EQ(state->object().name(), "Sera");
  // Base 90 plus upgrades 10 and 5.
  EXPECT_FLOAT_EQ(state->maxhp, 105.0f);
  EXPECT_FLOAT_EQ(state->hp, 105.0f) << "a fresh run starts full";
  EXPECT_FLOAT_EQ(state->maxmana, 16.0f);
  EXPECT_FLOAT_EQ(state->mana, 16.0f);
  EXPECT_FLOAT_EQ(state->damage, 15.0f);
  EXPECT_FLOAT_EQ(state->defend, 1.45f);
  EXPECT_FLOAT_EQ(state->speed, 410.0f);
  EXPECT_FLOAT_EQ(state->jumpforce, 16.0f);
  EXPECT_EQ(state->projectileamounts, model.projectileamounts);
  EXPECT_EQ(state->hpMod.mod_values, model.modhp);
}

TEST_F(StatsTest, AModelWithoutUpgradesGivesBaseStats) {
  // A second getMod replaces the earlier lists instead of adding to them, so the maximum is the
  // bare 90 and not 105.
  model.getMod({}, {}, {}, {});
  state->InitState(model);
  EXPECT_FLOAT_EQ(state->maxhp, 90.0f);
  EXPECT_FLOAT_EQ(state->damage, 10.0f);
  EXPECT_FLOAT_EQ(state->defend, 1.2f);
}

TEST_F(StatsTest, SupplyRecoveryStopsAtTheMaximum) {
  state->InitState(model);
  state->setHp(100.0f);
  state->setMana(1.0f);
  // Hit points would reach 150 and stop at 105, while mana goes from 1 to 4, well below its
  // maximum of 16.
  state->SupplyRecover(50.0f, 3.0f, 0.0f);
  EXPECT_FLOAT_EQ(state->hp, state->maxhp);
  EXPECT_FLOAT_EQ(state->mana, 4.0f);
  state->SupplyRecover(0.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(state->hp, state->maxhp);
}

TEST_F(StatsTest, ManaRegeneratesWithScaledTimeAndNeverPastTheMaximum) {
  state->InitState(model);
  state->setMana(0.0f);
  // Regeneration reads the engine's delta time, so half a second at 0.37 per second gives 0.185.
  engine.time().deltaTime = 0.5f;
  state->RegenerateMana();
  EXPECT_FLOAT_EQ(state->mana, 0.185f);
  state->setMana(state->maxmana + 3.0f);
  state->RegenerateMana();
  EXPECT_FLOAT_EQ(state->mana, state->maxmana) << "a value above the maximum is set back at once";
}

TEST_F(StatsTest, SpendingManaNeedsTheWholeCost) {
  state->InitState(model);
  state->setMana(0.4f);
  // A refused spend must leave the mana as it was, and a cost equal to all the mana left is
  // accepted.
  EXPECT_FALSE(state->SpendMana(0.5f));
  EXPECT_FLOAT_EQ(state->mana, 0.4f);
  state->setMana(0.5f);
  EXPECT_TRUE(state->SpendMana(0.5f));
  EXPECT_FLOAT_EQ(state->mana, 0.0f);
}

TEST_F(StatsTest, DamageOfAHitFollowsTheDescriptor) {
  state->InitState(model); // damage 10 + upgrades 2 + 3
  // AttackDamage is given an index into this list, so both entries must exist before the cases
  // run.
  state->ea.resize(2);
  state->ea[0].damage = 0.0f;
  state->ea[1].damage = 12.0f;
  struct Case {
    int index;
    bool skill;
    float dealt;
  };
  const Case cases[] = {
      {0, false, 15.0f}, // no own damage: the hero's upgraded damage
      {0, true, 15.0f},
      {1, false, 12.0f}, // a normal attack's own damage stands alone
      {1, true, 17.0f},  // a skill's own damage takes the damage upgrades
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(state->AttackDamage(c.index, c.skill), c.dealt) << c.index << c.skill;
}

TEST_F(StatsTest, ReviveRestoresAFractionOfTheMaximum) {
  state->InitState(model);
  state->setHp(0.0f);
  state->ReviveHp(0.5f);
  // Half of the upgraded maximum, 105, not of the base 90.
  EXPECT_FLOAT_EQ(state->hp, 52.5f);
}

} // namespace
} // namespace duskrun
