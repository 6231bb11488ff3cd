// The stage controller while it runs: the run timer, skill cooldowns on the HUD, the
// letterbox bars, the interact button's guards and the result tally.
#include "StageFixture.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "camera/CameraControl.h"
#include "camera/ShakeCamera.h"
#include "engine/anim/Animator.h"
#include "engine/ui/UIText.h"
#include "manager/GameManager.h"

namespace duskrun::test {
namespace {

class StageFlow : public StageFixture {
protected:
  // A failed ASSERT in openStage counts as a fatal failure of SetUp, and googletest then skips the
  // test body. That is why stage() may dereference INSTANCE unchecked.
  void SetUp() override { openStage(0, "Stage/sandbox", "0"); }
  StageControl& stage() { return *StageControl::INSTANCE; }
};

TEST_F(StageFlow, TheTimerShowsHoursOfTheDayAndStopsWhenItShould) {
  struct Case {
    float seconds;
    const char* text;
  };
  // The last case is one day plus 3661 s. Whole days are dropped, so it shows the same 1 h, 1 min
  // and 1 s as the case before it.
  const Case cases[] = {{0.0f, "00:00:00"}, {3661.0f, "01:01:01"}, {86400.0f + 3661.0f, "01:01:01"}};
  for (const Case& c : cases) {
    stage().currentTime = c.seconds;
    stage().RunTimer();
    EXPECT_EQ(stage().playtime, c.text) << c.seconds;
  }
  stage().currentTime = 10.0f;
  // The tolerance is there because the timer moves in physics steps, which do not line up with the
  // 90 frames run here; a step may fall just before or after the end.
  seconds(1.0);
  EXPECT_NEAR(stage().currentTime, 11.0f, 0.03f) << "it runs with the physics steps";
  GameManager::INSTANCE->OperationSystem(1);
  seconds(1.0);
  EXPECT_NEAR(stage().currentTime, 11.0f, 0.03f) << "paused";
  // The pause is lifted before the hero is marked dead, so that death alone can explain a timer
  // that stands still.
  GameManager::INSTANCE->OperationSystem(0);
  motor()->isdead = true;
  seconds(0.5);
  EXPECT_NEAR(stage().currentTime, 11.0f, 0.03f) << "the hero is dead";
}

TEST_F(StageFlow, ASkillCooldownFillsItsButtonAndThenFreesIt) {
  UIImage& skill1 = *stage().hud.btncontrollers[1];
  stage().hud.CoolDownButton(1.0f, 1);
  EXPECT_TRUE(stage().hud.s1cooldown);
  EXPECT_FLOAT_EQ(skill1.getFillAmount(), 0.0f);
  seconds(0.5);
  EXPECT_NEAR(skill1.getFillAmount(), 0.5f, 0.05f);
  // Together with the first half second this makes 1.1 s, past the 1 s cooldown, so the fill must
  // be exactly full and no longer merely near.
  seconds(0.6);
  EXPECT_FLOAT_EQ(skill1.getFillAmount(), 1.0f);
  EXPECT_FALSE(stage().hud.s1cooldown);
  stage().hud.CoolDownButton(1.0f, 9);
  EXPECT_FALSE(stage().hud.s4cooldown) << "no such skill";
}

TEST_F(StageFlow, TheLetterboxBarsStopWhenEitherArrives) {
  RectTransform& top = *stage().captions.blackpanels[0];
  RectTransform& bottom = *stage().captions.blackpanels[1];
  // The bottom bar has 99 units to go to reach -1, about 0.12 s at 800 units a second. The top bar
  // starts at 260 with 259 to go, so the bottom one arrives first. By then the top has also moved
  // about 99, to 161; the tolerance of 16 is what a bar covers in 0.02 s.
  bottom.anchoredPosition = {0.0f, -100.0f};
  stage().captions.MoveBlackPanels({0.0f, 1.0f}, {0.0f, -1.0f}, 800.0f);
  seconds(1.0);
  EXPECT_FLOAT_EQ(bottom.anchoredPosition.y, -1.0f);
  EXPECT_NEAR(top.anchoredPosition.y, 260.0f - 99.0f, 16.0f + 1e-3f) << "the top bar stops where it was";
  EXPECT_GT(top.anchoredPosition.y, 1.0f);
}

TEST_F(StageFlow, TheInteractButtonWaitsWhilePausedOrInTheInventory) {
  int ran = 0;
  const EventConnection action = stage().OnEvtOtherClick.add([&] { ++ran; });
  // Each flag is set and cleared by itself, so a count of 0 shows that either one is enough to
  // block the click.
  GameManager::INSTANCE->ispause = true;
  stage().OtherButtonOnClick();
  GameManager::INSTANCE->ispause = false;
  stage().isopeninventory = true;
  stage().OtherButtonOnClick();
  stage().isopeninventory = false;
  EXPECT_EQ(ran, 0);
  // The first unblocked click also sets oninteracting on the hero's controller. Nothing here
  // clears it, which is why the next click must not reach the handler.
  stage().OtherButtonOnClick();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(motor()->controller->oninteracting);
  stage().OtherButtonOnClick();
  EXPECT_EQ(ran, 1) << "not again while the interaction runs";
}

TEST_F(StageFlow, ResultsAddUpAndVictoryScoresTheRun) {
  stage().SetResultScore(3.0f, 0.0f, 0);
  stage().SetResultScore(0.0f, 0.25f, 2);
  // Held by reference, so the checks after Victory() see what it wrote and not an earlier copy.
  const ModalResult& result = GameManager::INSTANCE->playdata.Result;
  EXPECT_DOUBLE_EQ(result.coin, 3.0);
  EXPECT_DOUBLE_EQ(result.damagetaken, 0.25);
  EXPECT_EQ(result.kill, 2);
  // The text is set directly, and no frame runs before Victory(), so the run timer cannot
  // overwrite it.
  stage().playtime = "00:05:00";
  stage().Victory();
  EXPECT_FALSE(stage().isbossfight);
  EXPECT_DOUBLE_EQ(result.bonus, 30000.0) << "a sandbox run is scored as stage 0";
  EXPECT_NEAR(result.score, 300.0 - 250.0 + 30000.0, 1e-6);
}

TEST_F(StageFlow, TheBossRoadBuildsTheBossClosesTheBarsAndStartsTheFight) {
  placeHero({93.0f, 3.2f});
  hold("Move", {1.0f, 0.0f});
  seconds(0.5);
  // The setup has to be complete here, because the boss object is dereferenced from now on; hence
  // ASSERT and not EXPECT.
  ASSERT_TRUE(stage().isbossfight) << "the boss zone set the boss up";
  SceneObject* boss = stage().bossroad.bossobj.get();
  ASSERT_TRUE(boss);
  EXPECT_FALSE(boss->activeSelf()) << "waiting for its placement";
  seconds(0.6);
  EXPECT_FLOAT_EQ(stage().captions.blackpanels[0]->anchoredPosition.y, 1.0f) << "letterboxed for the warning";
  // The test makes this call and the DisplayFightText() one itself, so the waits below are
  // measured from a known moment.
  stage().bossroad.PrepareBoss({110.0f, 3.0f});
  EXPECT_TRUE(boss->activeSelf());
  EXPECT_FLOAT_EQ(boss->transform().position().x, 110.0f);
  stage().bossroad.DisplayFightText();
  // The two waits bracket the opening of the bars: still closed 2.7 s after the fight text, well
  // open by 3.6 s.
  seconds(2.7);
  EXPECT_FLOAT_EQ(stage().captions.blackpanels[0]->anchoredPosition.y, 1.0f);
  seconds(0.9);
  EXPECT_GT(stage().captions.blackpanels[0]->anchoredPosition.y, 200.0f) << "the fight opens the view again";
}

TEST_F(StageFlow, TheComboCounterCountsEveryHitAndShowsForAMomentAfterTheFirst) {
  UIText& count = *stage().hud.txtatkcount;
  SceneObject& number = count.object();
  stage().hud.PlayerAttackCount();
  frames(1);
  EXPECT_EQ(count.text, "1");
  EXPECT_TRUE(number.activeSelf());
  seconds(1.0);
  stage().hud.PlayerAttackCount();
  EXPECT_EQ(count.text, "2") << "a hit while it shows only changes the number";
  // About 1.66 s have now passed since the first hit but only 0.65 s since the second. If the
  // second hit restarted the display time, the number would still be showing.
  seconds(0.65);
  EXPECT_FALSE(number.activeSelf()) << "gone 1.6 s after the first hit, not restarted";
  stage().hud.PlayerAttackCount();
  frames(1);
  EXPECT_EQ(count.text, "3") << "never reset during the visit";
  EXPECT_TRUE(number.activeSelf());
}

TEST_F(StageFlow, AHitPulsesTheHitPointBarAndShakesTheCameraOnce) {
  Animator& pulse = *stage().hud.hpbar_animation;
  ShakeCamera* shake = stage().cameracontrol->shakecamera.get();
  ASSERT_TRUE(shake);
  placeHero({40.0f, 3.2f});
  motor()->TakenDamage(1.0f);
  // The pulse is read one frame after the hit and again 0.6 s later, so it must both start
  // promptly and end by itself.
  frames(1);
  EXPECT_TRUE(pulse.currentState().isTag("Pulse"));
  EXPECT_TRUE(shake->onshaking);
  seconds(0.6);
  EXPECT_FALSE(pulse.currentState().isTag("Pulse")) << "a short pulse";
}

} // namespace
} // namespace duskrun::test
