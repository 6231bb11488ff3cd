// Spawning the hero: a fresh run at the stage's start, a continued run where it was
// saved, with the saved hit points on the bar.
#include "StageFixture.h"

#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/UIImage.h"
#include "shell/GameManager.h"

namespace duskrun::test {
namespace {

// Spawns the hero by loading the sandbox stage, then reads position, stats and the hit point bar
// to see which starting values were used. The continued cases first destroy both the stage and the
// hero, run a frame, and set the "loadstage" flag before the stage template is instantiated again.
// The flag alone is not enough: the hero resumes only when a saved record was filled in too.
class Spawning : public StageFixture {};

TEST_F(Spawning, AFreshRunStartsAtTheStartWithFullBars) {
  openStage(1);
  // Nothing stored: "loadstage" reads 0.
  EXPECT_EQ(StageControl::INSTANCE->loadstage, 0);
  EXPECT_NEAR(position().x, 5.0f, 0.01f);
  EXPECT_FLOAT_EQ(state().hp, state().maxhp);
  EXPECT_FLOAT_EQ(StageControl::INSTANCE->hpbar->getFillAmount(), 1.0f);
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
  // The start point is x = 5, so 36 can only have come from the record.
  EXPECT_NEAR(position().x, 36.0f, 0.01f);
  EXPECT_FLOAT_EQ(state().hp, 0.5f);
  // Two frames have run since the spawn, each adding 0.37 mana per second of frame time.
  EXPECT_FLOAT_EQ(state().mana, 3.0f + 2 * kFrame * 0.37f) << "then it regenerates";
  EXPECT_NEAR(StageControl::INSTANCE->hpbar->getFillAmount(), 0.5f / state().maxhp, 1e-6f);
  EXPECT_EQ(StageControl::INSTANCE->kill, 7);
}

TEST_F(Spawning, ContinuingWithoutASavedRunIsAFreshRun) {
  openStage(0);
  // The flag is set but playdata is left unfilled, so the start point and full hit points must
  // win.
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

} // namespace
} // namespace duskrun::test
