// A won stage on its way home: the summary reveals the run, continuing banks it once
// (the coins, a better score, the next stage, an empty continue slot), and closing the
// game on it, or just after, banks it all the same.
#include "ShellFixture.h"

#include "engine/physics/RigidBody.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"
#include "player/PlayerMotor.h"
#include "save/SaveLoadHandler.h"
#include "stage/StageControl.h"

#include <algorithm>

namespace duskrun::test {
namespace {

// Each case wins a run through winAndGoHome, acts on the summary the home scene then shows, and
// compares the manager's live state with the save read back by saved().
class Summary : public ShellFixture {
protected:
  // Wins the sandbox as stage `stage` with `coins` picked up, and waits for home.
  void winAndGoHome(int stage, double coins, double highscore = 0.0) {
    open("Stage", {{"stage-path", "Stage/sandbox"}, {"stage", std::to_string(stage)}, {"hero", "1"}});
    frames(2);
    ASSERT_TRUE(StageControl::INSTANCE);
    auto* hero = dynamic_cast<PlayerMotor*>(StageControl::INSTANCE->player.get());
    ASSERT_TRUE(hero);
    // Set before the hero reaches the victory zone, so the win is recorded with exactly these
    // coins, whatever the short run itself collected.
    manager().playdata.Result.coin = coins;
    manager().user.highscore = highscore;
    // The earlier best goes to the live user and through the save handler, so both start from the
    // same value before the new score is weighed against it.
    manager().Savehandler().SaveHighScore(highscore);
    // Into the sandbox's "TestVictory" zone at its far end.
    hero->transform().setPosition({116.5f, 4.0f});
    // Speed left over from before the jump could carry the hero out of the zone, so it is cleared.
    hero->rb->setVelocity({});
    seconds(1.0);
    ASSERT_TRUE(manager().isvictory);
    seconds(10.0);
    ASSERT_EQ(scene(), 1) << "home, not a demo";
    ASSERT_TRUE(home());
  }
  HomeSummary& summary() { return home()->summary; }
  std::string text(int i) { return summary().summarytexts.at(static_cast<size_t>(i))->text; }
  // Loads through a SaveManager of its own, so the checks see what was really written and not
  // values the running manager still holds.
  Data saved() {
    SaveManager store;
    store.LoadGame();
    return store.P_Data;
  }
};

TEST_F(Summary, ShowsTheRunAndBanksItOnceWhenContinued) {
  winAndGoHome(3, 12.0);
  // A failed ASSERT inside winAndGoHome only returns from that helper. Without this check the test
  // would go on and use a home scene that may not exist.
  ASSERT_FALSE(HasFatalFailure());
  HomeManager& h = *home();
  ASSERT_TRUE(h.summaryscreen->activeSelf());
  EXPECT_EQ(text(1), "04") << "stage 3 is the fourth";
  EXPECT_EQ(text(2), "Normal");
  EXPECT_EQ(text(4), "12");
  EXPECT_EQ(text(0), manager().model(1)->model_name);
  EXPECT_FALSE(h.keys.boundTo(HomeKeys::Key::South)) << "the summary comes first";
  EXPECT_EQ(musicNow().find("music_home"), std::string::npos) << "the fanfare plays on under it";
  seconds(4.0);
  // The bonus label is reached as the last child under the seventh text, so another child added
  // after it would break this lookup.
  const auto& bonus = summary().summarytexts[6]->object().transform().children().back()->object();
  EXPECT_EQ(bonus.getComponent<UIText>()->text, "+ 30000 Bonus");

  summary().SummaryContinue();
  summary().SummaryContinueAfterAds(); // the advertisement path answering as well
  // Both calls above try to bank the same run; a second payment would make this 24.
  EXPECT_DOUBLE_EQ(manager().user.totalcoin, 12.0) << "paid once";
  EXPECT_DOUBLE_EQ(manager().user.highscore, manager().playdata.Result.score);
  EXPECT_FALSE(summary().btnsummaryscreen->interactable);
  seconds(1.0);
  const Data file = saved();
  ASSERT_TRUE(file.User);
  EXPECT_DOUBLE_EQ(file.User->totalcoin, 12.0);
  EXPECT_GT(file.User->highscore, 0.0);
  EXPECT_NE(std::find(file.StageUnlock.begin(), file.StageUnlock.end(), 4), file.StageUnlock.end()) << "the next stage";
  ASSERT_TRUE(file.Play);
  EXPECT_LT(file.Play->stageid, 0) << "the continue slot is empty";
  EXPECT_FALSE(h.keys.boundTo(HomeKeys::Key::South)) << "keys wait for the door";
  // With the second already waited this is 3.3 s after continuing, by which time the door has
  // opened and the South key starts the selected stage.
  seconds(2.3);
  EXPECT_EQ(h.keys.boundTo(HomeKeys::Key::South), HomeKeys::To::SelectedStage);
  EXPECT_NE(musicNow().find("music_home"), std::string::npos) << musicNow();
  EXPECT_FALSE(h.summaryscreen->activeSelf());
}

TEST_F(Summary, SubmitSaysWhenNoServerTakesResults) {
  winAndGoHome(0, 2.0);
  ASSERT_FALSE(HasFatalFailure());
  summary().ConfirmSubmit();
  frames(2);
  EXPECT_EQ(manager().diatitle->text, "Submit");
  EXPECT_EQ(manager().diadesc->text, "Feature not available !") << "no result server in this build";
  // The refused submit leaves no mark: the flag stays 0 and the button stays usable, so the player
  // can try again.
  EXPECT_EQ(home()->issubmit, 0);
  EXPECT_TRUE(summary().btnsubmit->interactable);
}

TEST_F(Summary, ALowerScoreKeepsTheHighScore) {
  // A best of 1e9 is far above what this run scores, so banking must leave it alone both live and
  // on disk.
  winAndGoHome(0, 1.0, 1e9);
  ASSERT_FALSE(HasFatalFailure());
  summary().SummaryContinue();
  seconds(1.0);
  EXPECT_DOUBLE_EQ(manager().user.highscore, 1e9);
  EXPECT_DOUBLE_EQ(saved().User->highscore, 1e9);
  EXPECT_EQ(summary().txthighscore->text, "1,000,000,000");
}

TEST_F(Summary, ClosingTheGameOnTheSummaryBanksTheWin) {
  winAndGoHome(1, 7.0);
  ASSERT_FALSE(HasFatalFailure());
  // Nothing has pressed continue here, so quitting itself has to bank the run and write the save
  // before saved() reads it.
  engine().quit(); // the window closes
  const Data file = saved();
  EXPECT_DOUBLE_EQ(file.User->totalcoin, 7.0);
  EXPECT_NE(std::find(file.StageUnlock.begin(), file.StageUnlock.end(), 2), file.StageUnlock.end());
  EXPECT_LT(file.Play->stageid, 0);
  EXPECT_FALSE(manager().isvictory);
}

TEST_F(Summary, ClosingTheGameJustAfterContinuingFinishesTheStage) {
  winAndGoHome(4, 3.0);
  ASSERT_FALSE(HasFatalFailure());
  summary().SummaryContinue();
  seconds(0.2);
  // At 0.2 s the continue is under way but stage 5 is not yet unlocked. Quitting now must finish
  // that step without paying the 3 coins again, which would give 6.
  const Data early = saved();
  EXPECT_EQ(std::find(early.StageUnlock.begin(), early.StageUnlock.end(), 5), early.StageUnlock.end())
      << "not yet: the stage completes 0.5 s in";
  engine().quit();
  const Data file = saved();
  EXPECT_NE(std::find(file.StageUnlock.begin(), file.StageUnlock.end(), 5), file.StageUnlock.end());
  EXPECT_LT(file.Play->stageid, 0);
  EXPECT_DOUBLE_EQ(file.User->totalcoin, 3.0) << "paid once, not again on the way out";
}

} // namespace
} // namespace duskrun::test
