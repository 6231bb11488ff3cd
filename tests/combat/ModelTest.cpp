// Enemy and boss models found by difficulty and stage, and what a missing or repeated
// model does.
#include "combat/EnemyModelLoader.h"
#include "engine/assets/Content.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace duskrun::test {
namespace {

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
      ASSERT_TRUE(boss) << stage;
      EXPECT_GT(boss->hp, 0.0f);
    }
  }
  auto normal = EnemyModelLoader::loadBossModel(false, 1);
  auto hard = EnemyModelLoader::loadBossModel(true, 1);
  EXPECT_GT(hard->hp, normal->hp) << "Hard is the harder one";
  EXPECT_FALSE(log.contains("error")) << log.text();
}

TEST_F(Models, AMissingBossModelIsLoggedAndGivesNothing) {
  EXPECT_EQ(EnemyModelLoader::loadBossModel(false, 9), nullptr);
  EXPECT_TRUE(log.contains("SO/BossModel/Normal/9")) << log.text();
}

TEST_F(Models, ARepeatedIdKeepsTheFirstModelAndAMissingFolderIsLogged) {
  Content::instance().setRoot(DUSKRUN_TEST_FIXTURES);
  std::map<int, std::shared_ptr<const EnemySO>> models{{42, nullptr}};
  EXPECT_EQ(EnemyModelLoader::loadEnemyModels(false, models), 1);
  ASSERT_EQ(models.size(), 1u) << "cleared first";
  EXPECT_EQ(models.at(3)->model_name, "First");
  EXPECT_TRUE(log.contains("repeats id 3")) << log.text();
  log.clear();
  EXPECT_EQ(EnemyModelLoader::loadEnemyModels(true, models), 0);
  EXPECT_TRUE(models.empty());
  EXPECT_TRUE(log.contains("SO/EnemyModel/Hard")) << log.text();
}

} // namespace
} // namespace duskrun::test
