// A scene change through the loading screen: fade out, the loading picture, the load
// held until the panel lifts, the music of the next scene, fade in.
#include "StageFixture.h"

#include "engine/core/SceneManager.h"
#include "engine/ui/CanvasGroup.h"
#include "manager/GameManager.h"
#include "manager/Loading.h"

namespace duskrun::test {
namespace {

class SceneChange : public StageFixture {};

TEST_F(SceneChange, FadesLoadsAndFadesBackWhilePaused) {
  openStage(0);
  Loading* loading = Loading::INSTANCE.get();
  ASSERT_TRUE(loading);
  GameManager::INSTANCE->OperationSystem(1); // real time drives it even paused
  loading->ChangeMusicOnload(true, true, 0);
  loading->StartLoadingGame(0, 0, true);
  seconds(0.4);
  EXPECT_NEAR(loading->fadePanel->alpha, 0.5f, 0.05f) << "half way through the 0.8 s fade";
  EXPECT_EQ(engine().scenes().activeSceneIndex(), 2);
  seconds(0.5);
  EXPECT_TRUE(loading->loadingUI->activeSelf()) << "the loading picture is up";
  EXPECT_FLOAT_EQ(loading->fadePanel->alpha, 1.0f);
  seconds(3.0);
  EXPECT_GT(loading->loadingfillamount, 0.9f) << "the bar has run";
  seconds(1.5);
  EXPECT_EQ(engine().scenes().activeSceneIndex(), 0) << "the next scene is in";
  EXPECT_FALSE(StageControl::INSTANCE) << "and the stage went with the old scene";
  EXPECT_TRUE(GameManager::INSTANCE) << "the persistent manager stays";
  EXPECT_FLOAT_EQ(engine().time().timeScale, 1.0f);
  seconds(2.2);
  EXPECT_FLOAT_EQ(loading->fadePanel->alpha, 0.0f);
  EXPECT_FALSE(loading->fadePanel->blocksRaycasts);
  EXPECT_FALSE(loading->ischangemusic) << "the music changed on the way in";
}

} // namespace
} // namespace duskrun::test
