// What every enemy shares: its attack descriptors turned into hit boxes, its
// detectors, the model it copies, and the guards that keep a content slip (an attack
// or curve that is not there, an empty list) from doing anything but a log line.
#include "EnemyFixture.h"

#include "combat/EnemySO.h"
#include "combat/HitBoxControl.h"
#include "engine/physics/Physics.h"

namespace duskrun::test {
namespace {

class Attacks : public EnemyFixture {
protected:
  void SetUp() override {
    openField();
    placeHero({2.0f, 2.0f});
  }
  // Spawns a wanderer at x 14 and stops its sequences, so what a test sees comes from the test's
  // own calls. Null when the spawn gave none.
  BasicEnemyCtr* still(int dir) {
    BasicEnemyCtr* enemy = spawn(kWanderer, {14.0f, 2.0f}, 10.0f, 26.0f, dir);
    if (enemy) enemy->stopAllSequences();
    return enemy;
  }
  // The hit box the last attack took from the pool.
  HitBoxControl* lastHitBox() {
    // Keeps the last active entry in pool order, which is the latest attack only while no older
    // box is active. Stays null when no box is active.
    HitBoxControl* found = nullptr;
    for (const PooledObject& entry : stage().pools.eobj_pooling)
      if (SceneObject* o = entry.object.get(); o && o->activeSelf()) found = o->getComponent<HitBoxControl>();
    return found;
  }
};

struct DamageCase {
  const char* name;
  float descriptor;
  float dealt;  // 0: the enemy's own damage
};
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DescriptorDamage : public Attacks, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DescriptorDamage, ADescriptorOfNoDamageHitsForTheEnemysOwn) {
  const DamageCase c = GetParam();
  BasicEnemyCtr* enemy = still(1);
  ASSERT_TRUE(enemy);
  stats(*enemy).ea[0].damage = c.descriptor;
  enemy->EvtAttack(0);
  HitBoxControl* box = lastHitBox();
  ASSERT_TRUE(box);
  // A dealt of 0 selects the fallback: None expects the damage in the enemy's stats, Seven expects
  // 7.
  EXPECT_FLOAT_EQ(box->damage, c.dealt > 0.0f ? c.dealt : stats(*enemy).damage);
}

INSTANTIATE_TEST_SUITE_P(Damages, DescriptorDamage,
                         ::testing::Values(DamageCase{"None", 0.0f, 0.0f}, DamageCase{"Seven", 7.0f, 7.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Attacks, FacingLeftMirrorsTheOffsetsOfHitBoxesAndDetectorsButNotTheirSizes) {
  for (int dir : {1, -1}) {
    BasicEnemyCtr* enemy = still(dir);
    ASSERT_TRUE(enemy);
    EAtk& atk = stats(*enemy).ea[0];
    // With the attack point at x = a, the box sits at a + 1.5 facing right and a - 1.5 facing
    // left; the collider's centre, another 0.25 out, is at a + 1.75 or a - 1.75. The height offset
    // is not mirrored and the size remains 2 x 1.
    atk.pointoffset = {1.5f, 0.5f};
    atk.voffset = {0.25f, 0.0f};
    atk.vsize = {2.0f, 1.0f};
    enemy->EvtAttack(0);
    HitBoxControl* box = lastHitBox();
    ASSERT_TRUE(box);
    const Vec2 point = enemy->atkpoint->transform().position();
    EXPECT_NEAR(box->transform().position().x, point.x + 1.5f * dir, 1e-4f) << dir;
    EXPECT_NEAR(box->transform().position().y, point.y + 0.5f, 1e-4f) << dir;
    BoxCollider& collider = *box->bc;
    EXPECT_EQ(collider.size(), (Vec2{2.0f, 1.0f})) << dir;
    // The box's own facing mirrors its offset, so the hit lands ahead either way.
    Vec2 lower, upper;
    collider.bounds(lower, upper);
    EXPECT_NEAR((lower.x + upper.x) * 0.5f, point.x + 1.75f * dir, 1e-3f) << dir;
    // Put away so that lastHitBox cannot return this one in the next pass.
    box->object().setActive(false);
    // The hero 5 units ahead is in front, whichever way the enemy faces.
    placeHero({14.0f + 5.0f * dir, 2.0f}, 0.1);
    enemy->fnDetection();
    EXPECT_TRUE(enemy->frontdetect) << dir;
    EXPECT_FALSE(enemy->backdetect) << dir;
    enemy->object().setActive(false);
    enemy->SetParentKey(-1, -1, -1);
    placeHero({2.0f, 2.0f}, 0.1);
  }
}

TEST_F(Attacks, ThreeAnchorsNeverLookWithASecondAttackBoxAndIgnoringAttacksNeverLooksAtAll) {
  BasicEnemyCtr* enemy = spawn(kWanderer, {14.0f, 2.0f}, 10.0f, 26.0f, 1);
  ASSERT_TRUE(enemy);
  ASSERT_EQ(enemy->detectpoints.size(), 3u);
  // The hero stands one unit ahead of the spawn point for 0.3 s, time enough for the first attack
  // box to find him.
  placeHero({15.0f, 2.0f}, 0.3);
  EXPECT_TRUE(enemy->atkdetect);
  EXPECT_FALSE(enemy->atkdetect2);
  // An enemy that ignores its attack box keeps none for its whole life.
  enemy->ignoreatk = true;
  // The earlier find is dropped by hand. The hero has not been moved away, so if the box were
  // still consulted, the next half second would fill it again.
  enemy->atkdetect.reset();
  seconds(0.5);
  EXPECT_FALSE(enemy->atkdetect);
}

TEST_F(Attacks, AnEnemyIgnoringItsAttackBoxFiresItsOwnAttackOnTheMove) {
  placeHero({40.0f, 2.0f}, 0.1);
  placeHero({2.0f, 2.0f}, 0.1);
  BasicEnemyCtr* enemy = spawn(kWanderer, {14.0f, 2.0f}, 10.0f, 26.0f, 1);
  ASSERT_TRUE(enemy);
  enemy->ignoreatk = true;
  stats(*enemy).perkindex = 1;
  // Damage 3 marks descriptor 1, the one perkindex points at, so the box tells which attack was
  // fired.
  stats(*enemy).ea[1].damage = 3.0f;
  // Read before the wait, so the distance takes in the walk up to the first box as well as the 0.3
  // s after it.
  const float from = x(*enemy);
  ASSERT_TRUE(until([&] { return lastHitBox() != nullptr; }, 3.0)) << "after its start and the first delay";
  EXPECT_FLOAT_EQ(lastHitBox()->damage, 3.0f) << "the perk attack";
  EXPECT_FALSE(enemy->isatking) << "no attack animation";
  EXPECT_FALSE(enemy->waittoatk);
  seconds(0.3);
  EXPECT_GT(x(*enemy), from + 0.5f) << "it keeps walking as it fires";
}

TEST_F(Attacks, ABossTakesEachAttacksDamageFromItsModel) {
  BasicEnemyCtr* enemy = still(1);
  ASSERT_TRUE(enemy);
  EnemySO model;
  model.id = 10;
  model.model_name = "Test Boss";
  model.hp = 500.0f;
  model.damage = 9.0f;
  model.atkdamages = {4.0f, 5.0f, 6.0f};
  model.coinamount = 40;
  stats(*enemy).coinamount = 2;
  // Index 2 picks 6 and index 0 picks 4 out of {4, 5, 6}; going by the descriptor's own position
  // would give 4 and 5.
  stats(*enemy).ea[0].atkdamagesindex = 2;
  stats(*enemy).ea[1].atkdamagesindex = 0;
  stats(*enemy).InitBossModel(model);
  EXPECT_FLOAT_EQ(stats(*enemy).ea[0].damage, 6.0f);
  EXPECT_FLOAT_EQ(stats(*enemy).ea[1].damage, 4.0f);
  EXPECT_EQ(stats(*enemy).id, 10);
  EXPECT_FLOAT_EQ(stats(*enemy).defaulthp, 500.0f);
  EXPECT_EQ(stats(*enemy).coinamount, 2) << "a boss drops no model coins";
}

TEST_F(Attacks, TheFirstFrameCopiesTheModelOfItsIdAndAMissingOneKeepsTheTemplates) {
  BasicEnemyCtr* enemy = still(1);
  ASSERT_TRUE(enemy);
  const EnemySO& model = *stage().pools.EnemyModelDatabase.at(kWanderer);
  EXPECT_EQ(stats(*enemy).charactername, model.model_name);
  EXPECT_FLOAT_EQ(stats(*enemy).defaulthp, model.hp);
  EXPECT_EQ(stats(*enemy).atkdelay, model.atkdelay);
  EXPECT_EQ(stats(*enemy).coinamount, model.coinamount);
  // No model answers to id 77. The hit points are set to 12 beforehand so that a copy from a model
  // would show; InitModel leaves them.
  stats(*enemy).id = 77;
  stats(*enemy).hp = 12.0f;
  stats(*enemy).InitModel();
  EXPECT_FLOAT_EQ(stats(*enemy).hp, 12.0f);
}

TEST_F(Attacks, AGroundProbeWithoutAnAnimationMachineIsReportedAtLoad) {
  SceneObject* bare = engine().world().createObject("Bare");
  // Inactive while the component is added, so groundcheck can be set before the activation that
  // reports it.
  bare->setActive(false);
  auto* enemy = bare->addComponent<BasicEnemyCtr>();
  enemy->groundcheck = true;
  log_.clear();
  bare->setActive(true);
  EXPECT_TRUE(log_.contains("groundcheck needs an animation machine")) << log_.text();
}

// Content slips: an attack, a curve or a list that is not there.
TEST_F(Attacks, WhatIsNotThereDoesNothingAndIsSaidOnce) {
  BasicEnemyCtr* enemy = still(1);
  ASSERT_TRUE(enemy);
  log_.clear();
  // Three tries at each missing thing must give one log line each: the guards stay quiet on
  // repeats.
  for (int i = 0; i < 3; ++i) {
    enemy->EvtAttack(5);
    enemy->SetShakePow(4);
  }
  EXPECT_EQ(lastHitBox(), nullptr);
  auto count = [&](const std::string& what) {
    int n = 0;
    // Reads the log afresh on each call and searches on from one character past each match, so
    // repeated messages are all counted.
    for (size_t at = log_.text().find(what); at != std::string::npos; at = log_.text().find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("attack 5 asked for"), 1) << log_.text();
  EXPECT_EQ(count("shake curve 4 asked for"), 1) << log_.text();
  // Empty lists: pauses of nothing, attack number 0.
  enemy->object().setActive(false);
  enemy->SetParentKey(-1, -1, -1);
  // Spawned without still, because its own sequences have to run into the empty lists.
  BasicEnemyCtr* bare = spawn(kWanderer, {14.0f, 2.0f}, 10.0f, 26.0f, 1);
  ASSERT_TRUE(bare);
  // Emptied only after the spawn, since atkdelay is copied from the model when the enemy comes up
  // and would be filled again.
  stats(*bare).atkdelay.clear();
  stats(*bare).atkno.clear();
  stats(*bare).wanderdelay.clear();
  log_.clear();
  placeHero({15.0f, 2.0f}, 0.1);
  ASSERT_TRUE(until([&] { return bare->isatking; }, 3.0));
  EXPECT_EQ(bare->anim->getInt(EnemyCls::Anim::kAtkNo), 0);
  // Two more seconds give the enemy time to come back to the empty lists, so a count of 1 shows
  // that repeats are not logged.
  seconds(2.0);
  EXPECT_EQ(count("atkdelay list is empty"), 1) << log_.text();
  EXPECT_EQ(count("atkno list is empty"), 1) << log_.text();
}

} // namespace
} // namespace duskrun::test
