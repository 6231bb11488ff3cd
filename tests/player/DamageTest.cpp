// The hero takes damage: immunity, the hit-sound gate, the one revive of a stage
// through the dialog, death, and the pit.
#include "StageFixture.h"

#include "engine/platform/Network.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/platform/RewardedAds.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIText.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIImage.h"
#include "combat/HitSplash.h"
#include "engine/render/ParticleEffect.h"
#include "manager/GameManager.h"
#include "manager/Loading.h"

namespace duskrun::test {
namespace {

// Drives the hero through TakenDamage, pit contacts and falls, then reads the outcome from the
// motor, the hero's state and the GameManager. A blow lowers hp unless a dash, a shield or a
// victory is in force. At zero or below, the first fall pauses the game and opens the revive
// dialog, and a later one kills. The answer goes through EvtDiaConfirm or EvtDiaClose, and
// confirming depends on the network and advertisement providers. Those providers outlive a single
// stage, so the fixture sets the network before opening the stage and resets both on the way out.
class Damage : public StageFixture {
protected:
  void SetUp() override {
    Network::setProvider([] { return Reachability::ReachableViaLocalArea; });
    openStage(0);
    placeHero({40.0f, 3.2f});
  }
  // Some tests call this themselves to swap stages, and SetUp does not run again after that. Their
  // later stages therefore run with the providers reset, which suits tests that never confirm a
  // revive.
  void TearDown() override {
    Network::setProvider({});
    RewardedAds::setProvider(nullptr);
    StageFixture::TearDown();
  }
  // Looked up on each call instead of being kept, so it follows the manager of the current stage
  // after a test reopens one.
  GameManager& manager() { return *GameManager::INSTANCE; }
  bool dialogOpen() { return manager().isDialogOpen(); }
};

TEST_F(Damage, DashesShieldsAndVictoryTakeNothing) {
  const float full = state().hp;
  motor()->isdash = true;
  motor()->TakenDamage(10.0f);
  motor()->isdash = false;
  motor()->isshield = true;
  ASSERT_TRUE(motor()->shieldvfx);
  // Checked after the blow taken in the dash, so it also shows that a dashed blow does not set off
  // the burst.
  EXPECT_FALSE(motor()->shieldvfx->isAlive());
  motor()->TakenDamage(10.0f);
  EXPECT_TRUE(motor()->shieldvfx->isAlive()) << "the blow bursts on the shield";
  motor()->isshield = false;
  // The shield is dropped first, so the victory flag alone has to stop this third blow.
  manager().isvictory = true;
  motor()->TakenDamage(10.0f);
  manager().isvictory = false;
  EXPECT_FLOAT_EQ(state().hp, full);
  motor()->TakenDamage(10.0f);
  EXPECT_FLOAT_EQ(state().hp, full - 10.0f) << "no stat reduces a hit";
  EXPECT_TRUE(motor()->hitsplash->isplaying) << "the hero flashes";
  // Four blows of 10 were dealt but only one landed, so the total is 10, not 40.
  EXPECT_DOUBLE_EQ(manager().playdata.Result.damagetaken, 10.0) << "counted in the run's result";
  EXPECT_TRUE(motor()->CheckIsDash() == motor()->isdash);
}

TEST_F(Damage, TheHitSoundWaitsFourSecondsBetweenHits) {
  motor()->TakenDamage(1.0f);
  EXPECT_FALSE(motor()->playhitsound);
  seconds(1.0);
  motor()->TakenDamage(1.0f);
  EXPECT_FALSE(motor()->playhitsound) << "the second hit is silent";
  // This passes 4.2 s after the first hit but only 3.2 s after the second. Had the silent hit
  // restarted the wait, the flag would still be false here.
  seconds(3.2);
  EXPECT_TRUE(motor()->playhitsound) << "4 s after the first, a hit may sound again";
}

TEST_F(Damage, AHitToExactlyZeroOffersTheRevive) {
  motor()->TakenDamage(state().hp);
  EXPECT_FLOAT_EQ(state().hp, 0.0f);
  EXPECT_FALSE(motor()->isdead);
  EXPECT_TRUE(state().waitrevive);
  EXPECT_TRUE(manager().ispause);
  EXPECT_TRUE(dialogOpen());
  // The game is paused by now, so the white flash has to end without the stage's time running.
  frames(20);
  auto* sprite = motor()->getComponent<SpriteRenderer>();
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->currentMaterial(), DrawMaterial::Normal) << "the paused hero under the offer is not left white";
  EXPECT_FALSE(motor()->hitsplash->isplaying);
  EXPECT_EQ(manager().diatitle->text, "Revive Hp");
  manager().EvtDiaConfirm(); // no advertisement on this machine: revived at once
  EXPECT_FALSE(state().waitrevive);
  EXPECT_FALSE(manager().ispause);
  EXPECT_FALSE(dialogOpen());
  EXPECT_FLOAT_EQ(state().hp, state().maxhp * 0.5f);
  EXPECT_EQ(state().revivechance, 1);
  EXPECT_TRUE(motor()->isshield) << "revived behind a 5 s shield";
  // The shield must run out first, or it would swallow the blow that follows.
  seconds(5.1);
  EXPECT_FALSE(motor()->isshield);
  motor()->TakenDamage(state().hp + 5.0f);
  EXPECT_TRUE(motor()->isdead) << "the second fall is final";
  EXPECT_FALSE(dialogOpen());
}

TEST_F(Damage, ClosingTheOfferIsDeath) {
  motor()->TakenDamage(1000.0f);
  manager().EvtDiaClose();
  EXPECT_TRUE(motor()->isdead);
  Loading* loading = Loading::INSTANCE.get();
  ASSERT_TRUE(loading);
  EXPECT_TRUE(loading->isfastfading) << "the screen flashes red";
  EXPECT_FLOAT_EQ(loading->fastfadeImage->color.r, 1.0f);
  EXPECT_FLOAT_EQ(loading->fastfadeImage->color.g, 0.0f);
  frames(5); // 0.05 s of real time
  EXPECT_NEAR(loading->fastfadePanel->alpha, 0.15f, 1e-4f) << "up in 0.05 s";
  frames(8);
  EXPECT_FLOAT_EQ(loading->fastfadePanel->alpha, 0.0f) << "and gone again";
  EXPECT_FALSE(manager().ispause);
  // The pause was just seen to be over, so standing still from here on can only come from being
  // dead.
  const Vec2 at = position();
  hold("Move", {1.0f, 0.0f});
  seconds(0.3);
  EXPECT_NEAR(position().x, at.x, 0.01f) << "the dead hero takes no input";
}

TEST_F(Damage, WithoutANetworkTheOfferStaysOpen) {
  motor()->TakenDamage(1000.0f);
  // Cut only after the offer is open, so it is the confirmation that meets the missing network.
  Network::setProvider([] { return Reachability::NotReachable; });
  manager().EvtDiaConfirm();
  EXPECT_TRUE(state().waitrevive);
  EXPECT_EQ(manager().diatitle->text, "Connection Failed");
  // Hp is not clamped at zero: it stays at maxhp - 1000, since a failed confirmation restores
  // nothing.
  EXPECT_FLOAT_EQ(state().hp, 0.0f - 1000.0f + state().maxhp) << "nothing granted";
}

// Keeps the reward callback instead of running it, so a test can look at the state between showing
// the advertisement and earning its reward.
class ReadyAd : public RewardedAdProvider {
public:
  std::function<void()> reward;
  bool isReady() const override { return true; }
  void show(std::function<void()> onReward) override { reward = std::move(onReward); }
};

TEST_F(Damage, AnAdvertisementPaysForTheReviveWhenItRewards) {
  auto ad = std::make_shared<ReadyAd>();
  RewardedAds::setProvider(ad);
  motor()->TakenDamage(1000.0f);
  manager().EvtDiaConfirm();
  EXPECT_FALSE(dialogOpen());
  EXPECT_TRUE(state().waitrevive) << "still waiting for the reward";
  // Calling an empty std::function throws, so the test stops here if show() was never reached.
  ASSERT_TRUE(ad->reward);
  ad->reward();
  EXPECT_FALSE(state().waitrevive);
  EXPECT_EQ(state().revivechance, 1);
}

TEST_F(Damage, ThePitCostsTwentyAContact) {
  // Less than one contact's cost, so a single landing gives 15 - 20 = -5 and opens the offer.
  state().setHp(15.0f);
  // The pit spans x 70..76; its dead zone closes it between its walls.
  placeHero({73.0f, 3.5f}, 1.0);
  EXPECT_TRUE(state().waitrevive) << "15 hp and a 20 hp pit: the revive offer";
  EXPECT_FLOAT_EQ(state().hp, -5.0f);
}

// A hero in the pit stands on its dead zone between the pit's walls, in the camera's
// view, and pays for every landing; there is no way out under the floor.
TEST_F(Damage, ThePitHoldsAFallenHeroInViewAndEveryLandingCosts) {
  for (int hero : {0, 1}) {
    SCOPED_TRACE(hero);
    // SetUp has already opened a stage, so even the first pass must close it before opening its
    // own.
    TearDown();
    openStage(hero);
    const float full = state().hp;
    placeHero({73.0f, 3.5f}, 1.0);
    EXPECT_FLOAT_EQ(state().hp, full - 20.0f);
    const float bottom = position().y;
    EXPECT_GE(bottom, 0.0f) << "inside the map";
    for (const float stick : {-1.0f, 1.0f}) {
      hold("Move", {stick, 0.0f});
      seconds(1.5);
      EXPECT_TRUE(position().x > 70.0f && position().x < 76.0f) << "x " << position().x;
      EXPECT_NEAR(position().y, bottom, 0.05f) << "stands on the pit's bottom";
      const Camera* camera = Camera::main();
      ASSERT_TRUE(camera);
      EXPECT_GE(position().y, camera->bottom()) << "the camera shows the hero's feet";
      EXPECT_LE(position().y + 2.0f, camera->top());
    }
    // Let go of the stick so the jump goes straight up and comes down on the same floor.
    hold("Move", {0.0f, 0.0f});
    EXPECT_FLOAT_EQ(state().hp, full - 20.0f) << "walking on it is one contact";
    press("Jump");
    seconds(1.2);
    EXPECT_FLOAT_EQ(state().hp, full - 40.0f) << "landing again is another";
  }
}

// However the hero leaves the world, the fall ends: the world's floor kills.
TEST_F(Damage, AHeroWhoLeavesTheWorldDiesInsteadOfFallingForEver) {
  const struct {
    const char* where;
    Vec2 at;
  } cases[] = {{"under the floor", {60.0f, -3.0f}}, {"past the left edge", {-3.0f, 6.0f}},
               {"past the right edge", {124.0f, 6.0f}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    TearDown();
    openStage(0);
    placeHero(c.at, 0.0);
    // Stops at death; the cap turns an endless fall into a failed check instead of a hang.
    for (int f = 0; f < 450 && !motor()->isdead; ++f) frames(1);
    EXPECT_TRUE(motor()->isdead) << "5 s later, at y " << position().y;
    EXPECT_FALSE(state().waitrevive) << "no revive out there: nowhere to come back to";
    EXPECT_LE(state().hp, 0.0f);
  }
}

TEST_F(Damage, AfterTheVictoryZoneNothingHurtsAndHomeLoadsFiveSecondsLater) {
  Loading& loading = *Loading::INSTANCE;
  // The victory zone stands at the far end of the sandbox, x 116..117.
  placeHero({116.5f, 3.5f});
  ASSERT_TRUE(manager().isvictory);
  EXPECT_TRUE(StageControl::INSTANCE->captions.caption(0, 1)->activeSelf()) << "the victory caption";
  EXPECT_FALSE(StageControl::INSTANCE->object().find("TestVictory")) << "used once";
  const float hp = state().hp;
  motor()->TakenDamage(50.0f);
  EXPECT_FLOAT_EQ(state().hp, hp);
  // The two waits bracket the five-second delay: nothing at 4.7 s, loading by 5.2 s.
  seconds(4.7);
  EXPECT_FALSE(loading.loadingUI->activeSelf()) << "not yet";
  seconds(0.5);
  EXPECT_TRUE(loading.ischangemusic);
  EXPECT_EQ(loading.musicchangeindex, 4) << "the victory music on the way home";
  EXPECT_TRUE(loading.loadingUI->activeSelf());
}

} // namespace
} // namespace duskrun::test
