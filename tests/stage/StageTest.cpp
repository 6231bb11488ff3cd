// Spawning the hero: a fresh run at the stage's start, a continued run where it was
// saved, with the saved hit points on the bar.
#include "StageFixture.h"

#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/UIImage.h"
#include "save/SaveLoadHandler.h"
#include "save/SaveManager.h"
#include "engine/audio/AudioSource.h"
#include "manager/AudioManager.h"
#include "manager/GameManager.h"

namespace duskrun::test {
namespace {

class Spawning : public StageFixture {
protected:
  // Gives the fresh data folder a first save, then lets `write` add to it, before the
  // game starts.
  static std::function<void(const std::filesystem::path&)> withSave(std::function<void(SaveLoadHandler&)> write) {
    return [write = std::move(write)](const std::filesystem::path& dir) {
      DataFolder::set(dir);
      SaveManager store;
      SaveLoadHandler handler(store);
      handler.InitSaveHandler();
      write(handler);
    };
  }
};

TEST_F(Spawning, AFreshRunStartsAtTheStartWithFullBars) {
  openStage(1);
  // Nothing stored: "loadstage" reads 0.
  EXPECT_EQ(StageControl::INSTANCE->loadstage, 0);
  EXPECT_NEAR(position().x, 5.0f, 0.01f);
  EXPECT_FLOAT_EQ(state().hp, state().maxhp);
  EXPECT_FLOAT_EQ(StageControl::INSTANCE->hud.hpbar->getFillAmount(), 1.0f);
  EXPECT_EQ(motor()->object().name(), "Sera") << "the hero takes its model's name";
  EXPECT_FALSE(log_.contains("error:")) << log_.text();
}

TEST_F(Spawning, AContinuedRunStartsWhereItWasSaved) {
  openStage(0);
  // Leave this stage and come back as the menus' "continue" would.
  engine().world().destroy(&StageControl::INSTANCE->object());
  engine().world().destroy(&motor()->object());
  frames(1);
  GameManager* manager = GameManager::INSTANCE.get();
  ASSERT_TRUE(manager);
  manager->playdata.stageid = 0;
  manager->playdata.characterid = 1;
  manager->playdata.posx = 36.0f;
  manager->playdata.posy = 8.5f;
  manager->playdata.hp = 0.5f;
  manager->playdata.mana = 3.0f;
  manager->playdata.kill = 7;
  Prefs::setInt("loadstage", 1);
  auto stage = Content::instance().loadTemplate("Stage/sandbox");
  ASSERT_TRUE(stage);
  instantiate(engine().world(), *stage);
  frames(2);
  ASSERT_TRUE(motor());
  EXPECT_EQ(state().id, 1);
  EXPECT_NEAR(position().x, 36.0f, 0.01f);
  EXPECT_FLOAT_EQ(state().hp, 0.5f);
  EXPECT_FLOAT_EQ(state().mana, 3.0f + 2 * kFrame * 0.37f) << "then it regenerates";
  EXPECT_NEAR(StageControl::INSTANCE->hud.hpbar->getFillAmount(), 0.5f / state().maxhp, 1e-6f);
  EXPECT_EQ(StageControl::INSTANCE->kill, 7);
}

TEST_F(Spawning, ContinuingWithoutASavedRunIsAFreshRun) {
  openStage(0);
  Prefs::setInt("loadstage", 1);
  engine().world().destroy(&StageControl::INSTANCE->object());
  engine().world().destroy(&motor()->object());
  frames(1);
  instantiate(engine().world(), *Content::instance().loadTemplate("Stage/sandbox"));
  frames(2);
  ASSERT_TRUE(motor());
  EXPECT_NEAR(position().x, 5.0f, 0.01f);
  EXPECT_FLOAT_EQ(state().hp, state().maxhp) << "not the empty record's 0";
}

// What `duskrun --continue` and the home screen's "continue" do: the run in the save's
// continue slot comes back with its hero, place, bars, tally and camera.
TEST_F(Spawning, ContinuingFromTheCommandLineRestoresTheSavedRun) {
  for (const bool saved : {true, false}) {
    SCOPED_TRACE(saved ? "a saved run" : "no saved run");
    openStage(0, "Stage/sandbox", "1", {{"continue", ""}}, withSave([saved](SaveLoadHandler& handler) {
      if (!saved) return;
      mPlay run;
      run.stageid = 0;
      run.characterid = 1;
      run.posx = 44.0f;
      run.posy = 4.0f;
      run.hp = 37.5f;
      run.mana = 1.25f;
      run.kill = 4;
      run.camera.size = 6.5f;
      run.camera.posx = 44.0f;
      run.camera.posy = 9.5f;
      run.Result.coin = 12;
      run.Result.damagetaken = 20;
      handler.SaveGamePlay(run);
    }));
    GameManager& manager = *GameManager::INSTANCE;
    if (saved) {
      EXPECT_EQ(Prefs::getInt("loadstage", 0), 1);
      EXPECT_EQ(state().id, 1);
      EXPECT_NEAR(position().x, 44.0f, 0.01f);
      EXPECT_FLOAT_EQ(state().hp, 37.5f);
      EXPECT_EQ(StageControl::INSTANCE->kill, 4);
      EXPECT_DOUBLE_EQ(manager.playdata.Result.coin, 12.0) << "the saved tally carries on";
      EXPECT_FALSE(StageControl::INSTANCE->captions.caption(0, 0)->activeSelf()) << "no start caption";
    } else {
      EXPECT_TRUE(log_.contains("no run to continue")) << log_.text();
      EXPECT_EQ(Prefs::getInt("loadstage", 1), 0);
      EXPECT_NEAR(position().x, 5.0f, 0.01f);
      EXPECT_FLOAT_EQ(state().hp, state().maxhp);
    }
    TearDown();
    log_.clear();
  }
}

// A stage opened from the command line takes the saved settings, as the title screen
// would have: the language of its captions and texts, and the two volumes.
TEST_F(Spawning, AStageOpenedStraightAwayTakesTheSavedLanguageAndVolumes) {
  openStage(0, "Stage/sandbox", "1", {},
            withSave([](SaveLoadHandler& handler) { handler.SaveSetting(0.25f, 0.75f, 1, 1); }));
  GameManager& manager = *GameManager::INSTANCE;
  EXPECT_EQ(manager.language, 1);
  EXPECT_TRUE(StageControl::INSTANCE->captions.caption(1, 0)->activeSelf()) << "the start caption in that language";
  AudioManager* audio = manager.Audiomanager();
  ASSERT_TRUE(audio);
  ASSERT_TRUE(audio->audio());
  EXPECT_FLOAT_EQ(audio->audio()->volume(), 0.25f);
  EXPECT_FLOAT_EQ(audio->soundeffectaudio()->volume(), 0.75f);
}

} // namespace
} // namespace duskrun::test
