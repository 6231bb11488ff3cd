// Enemy and boss models found by difficulty and stage, and what a missing or repeated
// model does.
#include "combat/EnemyModelLoader.h"
#include "engine/assets/Content.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace duskrun::test {
namespace {

// Checks the enemy and boss models that EnemyModelLoader reads through the shared Content
// singleton. Each test starts from the test content with an empty cache, and both are put back
// afterwards because the last test points Content at the fixtures folder. The log capture lives as
// long as the test, so messages from its loads can be searched. Common enemies come back as a map
// by id, bosses as one pointer per difficulty and stage.
class Models : public ::testing::Test {
protected:
  void SetUp() override {
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    Content::instance().clearCache();
  }
  void TearDown() override {
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    Content::instance().clearCache();
  }
  LogCapture log;
};

TEST_F(Models, PathsFollowDifficultyAndStage) {
  EXPECT_EQ(EnemyModelLoader::enemyModelPath(false), "SO/EnemyModel/Normal");
  EXPECT_EQ(EnemyModelLoader::enemyModelPath(true), "SO/EnemyModel/Hard");
  EXPECT_EQ(EnemyModelLoader::bossModelPath(true, 3), "SO/BossModel/Hard/3");
}

TEST_F(Models, EveryStageAndDifficultyHasItsModels) {
  for (bool hard : {false, true}) {
    SCOPED_TRACE(hard);
    std::map<int, std::shared_ptr<const EnemySO>> models;
    EXPECT_GT(EnemyModelLoader::loadEnemyModels(hard, models), 0);
    for (const auto& [id, model] : models) {
      EXPECT_EQ(model->id, id);
      EXPECT_GT(model->hp, 0.0f);
      EXPECT_FALSE(model->atkno.empty()) << "an attack number is drawn from it";
      EXPECT_FALSE(model->atkdelay.empty());
    }
    for (int stage = 0; stage < 5; ++stage) {
      auto boss = EnemyModelLoader::loadBossModel(hard, stage);
      // Stops the test on a null boss, since the next line reads through the pointer.
      ASSERT_TRUE(boss) << stage;
      EXPECT_GT(boss->hp, 0.0f);
    }
  }
  auto normal = EnemyModelLoader::loadBossModel(false, 1);
  auto hard = EnemyModelLoader::loadBossModel(true, 1);
  EXPECT_GT(hard->hp, normal->hp) << "Hard is the harder one";
  // The capture began before the first load, so this covers both difficulties and all the bosses
  // loaded above.
  EXPECT_FALSE(log.contains("error")) << log.text();
}

// Hard is Normal at fixed ratios, for every common enemy, so a new model cannot be
// left easier, or wildly harder, on Hard: hit points 1.6 times, damage 1.4 times,
// the chase 1.15 times as fast, pauses after attacks 0.8 times as long.
TEST_F(Models, EveryCommonEnemyHasBothDifficultiesAtTheSameRatios) {
  std::map<int, std::shared_ptr<const EnemySO>> normal, hard;
  EnemyModelLoader::loadEnemyModels(false, normal);
  EnemyModelLoader::loadEnemyModels(true, hard);
  // Equal sizes, together with finding each Normal id among the Hard ones below, prove that both
  // difficulties hold the same ids.
  ASSERT_EQ(normal.size(), hard.size());
  for (int id : {0, 1, 2, 3, 4}) EXPECT_TRUE(normal.count(id)) << "model " << id;
  for (const auto& [id, n] : normal) {
    SCOPED_TRACE(n->model_name);
    ASSERT_TRUE(hard.count(id));
    const EnemySO& h = *hard.at(id);
    EXPECT_EQ(h.model_name, n->model_name);
    // Hit points may be rounded to whole ones.
    EXPECT_NEAR(h.hp, n->hp * 1.6f, 0.5f);
    // A Normal damage of 10 must be 14 on Hard, give or take 0.01 for float rounding.
    EXPECT_NEAR(h.damage, n->damage * 1.4f, 0.01f);
    EXPECT_NEAR(h.chasespeed, n->chasespeed * 1.15f, 0.01f);
    EXPECT_FLOAT_EQ(h.walkspeed, n->walkspeed);
    ASSERT_EQ(h.atkdelay.size(), n->atkdelay.size());
    for (size_t i = 0; i < h.atkdelay.size(); ++i) EXPECT_NEAR(h.atkdelay[i], n->atkdelay[i] * 0.8f, 0.01f) << i;
    EXPECT_GE(h.coinamount, n->coinamount + 1) << "at least a coin more";
    EXPECT_EQ(h.atkno, n->atkno);
    EXPECT_EQ(h.wanderdelay, n->wanderdelay);
  }
}

TEST_F(Models, AMissingBossModelIsLoggedAndGivesNothing) {
  EXPECT_EQ(EnemyModelLoader::loadBossModel(false, 9), nullptr);
  EXPECT_TRUE(log.contains("SO/BossModel/Normal/9")) << log.text();
}

TEST_F(Models, ARepeatedIdKeepsTheFirstModelAndAMissingFolderIsLogged) {
  Content::instance().setRoot(DUSKRUN_TEST_FIXTURES);
  // Starts with a stale entry, id 42, which the load must drop before it adds its own.
  std::map<int, std::shared_ptr<const EnemySO>> models{{42, nullptr}};
  // More than one model claims id 3, and the count covers only the one kept.
  EXPECT_EQ(EnemyModelLoader::loadEnemyModels(false, models), 1);
  ASSERT_EQ(models.size(), 1u) << "cleared first";
  EXPECT_EQ(models.at(3)->model_name, "First");
  EXPECT_TRUE(log.contains("repeats id 3")) << log.text();
  log.clear();
  // The map still holds the model from the load above, so this also shows that a load that finds
  // nothing empties it.
  EXPECT_EQ(EnemyModelLoader::loadEnemyModels(true, models), 0);
  EXPECT_TRUE(models.empty());
  EXPECT_TRUE(log.contains("SO/EnemyModel/Hard")) << log.text();
}

} // namespace
} // namespace duskrun::test
