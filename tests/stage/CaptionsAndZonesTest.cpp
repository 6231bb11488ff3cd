// What the stage tells the player: its captions in the player's language, the game-over
// screen with its buttons, the hint zones and the checkpoint; and what a continued run
// puts back besides the hero.
#include "StageFixture.h"

#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Network.h"
#include "engine/platform/Prefs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"
#include "stage/PlayerUIController.h"
#include "save/mPlay.h"
#include "manager/GameManager.h"
#include "stage/TutorialCls.h"

namespace duskrun::test {
namespace {

// Opens the sandbox with hero 0 for each test and adds lookups for captions by language and
// number. Captions run on stage time, so tests move them along with seconds() and then look at
// which objects are active.
class StageTexts : public StageFixture {
protected:
  void SetUp() override {
    // Set before the stage opens, so the stage starts with a known network state. It is set
    // through a static call and not on the fixture, so TearDown has to put it back.
    Network::setProvider([] { return Reachability::ReachableViaLocalArea; });
    openStage(0);
  }
  void TearDown() override {
    Network::setProvider({});
    StageFixture::TearDown();
  }
  // Looked up anew at each call, so after reopenStage() it gives the new stage. A reference kept
  // from before would point at the destroyed one.
  StageControl& stage() { return *StageControl::INSTANCE; }
  GameManager& manager() { return *GameManager::INSTANCE; }
  // Leaves the stage and opens it again, as a scene change would.
  void reopenStage(bool withHero = true) {
    // Only the stage and the hero go; the GameManager stays, which is how a language, stage id or
    // tally set beforehand reaches the new stage. The frame run afterwards comes before the new
    // stage is made, so the two do not overlap.
    engine().world().destroy(&StageControl::INSTANCE->object());
    engine().world().destroy(&motor()->object());
    frames(1);
    auto source = Content::instance().loadTemplate("Stage/sandbox");
    ASSERT_TRUE(source);
    instantiate(engine().world(), *source);
    frames(2);
    if (withHero) {
      // A failed ASSERT here ends only this helper; the calling test runs on.
      ASSERT_TRUE(motor());
    }
  }
  // Looks only at direct children of the caption. Null means that either the caption or its
  // "Words" child is missing.
  SceneObject* words(std::size_t language, std::uint8_t caption) {
    SceneObject* shown = stage().captions.caption(language, caption);
    if (!shown) return nullptr;
    for (Transform* child : shown->transform().children())
      if (child->object().name() == "Words") return &child->object();
    return nullptr;
  }
  // A missing caption, child or text component all read as an empty string, so a test for
  // non-empty text covers each of them.
  std::string wordsText(std::size_t language, std::uint8_t caption) {
    SceneObject* line = words(language, caption);
    UIText* text = line ? line->getComponent<UIText>() : nullptr;
    return text ? text->text : "";
  }
  void kill() {
    state().revivechance = 1; // the one revive of the stage is spent
    // One point more than the hp left, so 100 hp would take 101 damage.
    motor()->TakenDamage(state().hp + 1.0f);
    ASSERT_TRUE(motor()->isdead);
  }
};

TEST_F(StageTexts, TheStartCaptionOpensShowsItsWordsAndRollsUpAgain) {
  SceneObject* start = stage().captions.caption(0, 0);
  ASSERT_TRUE(start);
  EXPECT_TRUE(start->activeSelf());
  EXPECT_FALSE(stage().captions.caption(1, 0)->activeSelf()) << "only the player's language";
  EXPECT_FALSE(words(0, 0)->activeSelf()) << "the banner unrolls first";
  seconds(0.4);
  EXPECT_TRUE(words(0, 0)->activeSelf());
  EXPECT_EQ(wordsText(0, 0), "STAGE START");
  // Together with the 0.4 s above this is 2.8 s after opening, by when a passing caption has
  // finished.
  seconds(2.4);
  EXPECT_FALSE(words(0, 0)->activeSelf()) << "a passing caption takes its words away";
}

TEST_F(StageTexts, EachLanguageHasItsOwnCaptionsAndButtonLabels) {
  struct Case {
    std::uint8_t language;
    const char* retry;
  };
  // Language 1 comes first, so the second pass also proves the switch back and leaves the manager
  // on language 0.
  for (const Case c : {Case{1, "ព្យាយាមម្តងទៀត"}, Case{0, "Retry"}}) {
    manager().language = c.language;
    // The language is set before the stage is opened again, because the start caption and the
    // button labels are checked as the new stage sets them up.
    reopenStage();
    EXPECT_TRUE(stage().captions.caption(c.language, 0)->activeSelf()) << int(c.language);
    EXPECT_FALSE(stage().captions.caption(1 - c.language, 0)->activeSelf()) << int(c.language);
    auto* label = stage().object().find("HUD/GameOver/Retry/Label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getComponent<UIText>()->text, c.retry);
    EXPECT_EQ(label->getComponent<UIText>()->language, c.language) << "and the language's font";
  }
  // Every caption exists in both languages, with words of its own.
  for (std::uint8_t k = 0; k <= 5; ++k)
    for (std::size_t language = 0; language < 2; ++language)
      EXPECT_FALSE(wordsText(language, k).empty()) << "caption " << int(k) << " language " << language;
  // Differing words for the same caption show that one language was not simply copied into the
  // other.
  EXPECT_NE(wordsText(0, 2), wordsText(1, 2));
}

TEST_F(StageTexts, ACaptionShownAgainPlaysAgainFromItsStart) {
  stage().captions.PlayTextAnimation(5);
  // Long enough for the first showing to take its words away; otherwise the check after the second
  // call could pass on words left over.
  seconds(2.6);
  ASSERT_FALSE(words(0, 5)->activeSelf());
  stage().captions.PlayTextAnimation(5);
  seconds(0.4);
  EXPECT_TRUE(words(0, 5)->activeSelf()) << "the words come back with the banner";
}

TEST_F(StageTexts, ACaptionMissingInALanguageFallsBackToTheFirst) {
  manager().language = 1;
  // The outer index is the language, so keeping one group leaves language 1 without captions and
  // the call must use group 0. With no group left at all, it logs the caption's number instead.
  stage().captions.txtgroups.resize(1);
  stage().captions.PlayTextAnimation(4);
  EXPECT_TRUE(stage().captions.caption(0, 4)->activeSelf());
  stage().captions.txtgroups.clear();
  log_.clear();
  stage().captions.PlayTextAnimation(4);
  EXPECT_TRUE(log_.contains("no caption 4")) << log_.text();
}

TEST_F(StageTexts, DeathShowsGameOverThenItsButtonsWhichReachTheMenus) {
  kill();
  EXPECT_TRUE(stage().captions.caption(0, 2)->activeSelf());
  EXPECT_TRUE(stage().captions.blockpanel->activeSelf()) << "the stage behind is blocked";
  SceneObject* buttons = stage().captions.retryexitgroup.get();
  ASSERT_TRUE(buttons);
  seconds(1.1);
  EXPECT_FALSE(buttons->activeSelf()) << "not before 1.2 s";
  // 1.1 s and 0.2 s make 1.3 s, so the two checks stand on either side of the 1.2 s delay.
  seconds(0.2);
  EXPECT_TRUE(buttons->activeSelf());
  // Now 4.3 s after death, well past the time at which a passing caption drops its words.
  seconds(3.0);
  EXPECT_TRUE(words(0, 2)->activeSelf()) << "the game-over caption stays";
  SceneObject* retry = stage().hud.p_uicontroller->getCurrentSelected();
  ASSERT_TRUE(retry);
  EXPECT_EQ(retry->name(), "Retry") << "the gamepad starts on Retry";
  const struct {
    const char* button;
    const char* logged;
  } presses[] = {{"Retry", "option 1 (restart)"}, {"Exit", "option 0 (quit)"}};
  for (const auto& press : presses) {
    // Cleared before each press, so a match can only come from this button.
    log_.clear();
    auto* button = stage().object().find(std::string("HUD/GameOver/") + press.button);
    ASSERT_TRUE(button);
    button->getComponent<UIButton>()->click();
    EXPECT_TRUE(log_.contains(press.logged)) << press.button << ": " << log_.text();
  }
}

TEST_F(StageTexts, TheBossRoadAndVictoryPlayTheirCaptions) {
  stage().bossroad.InitBoss();
  EXPECT_TRUE(stage().captions.caption(0, 3)->activeSelf()) << "the warning";
  // Caption 3 must be showing before this call, or its disappearance would prove nothing.
  stage().bossroad.DisplayFightText();
  EXPECT_FALSE(stage().captions.caption(0, 3)->activeSelf()) << "the warning gives way";
  EXPECT_TRUE(stage().captions.caption(0, 4)->activeSelf()) << "to the fight";
  stage().Victory();
  EXPECT_TRUE(stage().captions.caption(0, 1)->activeSelf());
}

TEST_F(StageTexts, AHintZoneShowsTheHintOfItsNumberForTheHeroAndDevice) {
  TutorialCls* hints = TutorialCls::INSTANCE.get();
  ASSERT_TRUE(hints);
  SceneObject* panel = hints->displaytext->object().parent();
  ASSERT_TRUE(panel);
  struct Case {
    bool gamepad;
    std::size_t set;
  };
  // With hero 0, the keyboard reads hint set 0 and the gamepad set 2. The zone's name "1" is the
  // index of the text within the set.
  for (const Case c : {Case{false, 0}, Case{true, 2}}) {
    stage().hud.connectcontroller = c.gamepad;
    placeHero({43.0f, 3.5f}); // inside hint zone "1"
    EXPECT_TRUE(panel->activeSelf()) << c.gamepad;
    EXPECT_EQ(hints->displaytext->text, hints->tutorialvals[c.set].t_text[1]) << c.gamepad;
    // Stepping out also readies the next pass, which has to enter the zone afresh to show its
    // hint.
    placeHero({30.0f, 3.5f});
    EXPECT_FALSE(panel->activeSelf()) << "leaving the zone hides it";
  }
  manager().language = 1;
  stage().hud.connectcontroller = false;
  placeHero({43.0f, 3.5f});
  // The language does not change the set, only which list in it is read: kh_text in place of
  // t_text.
  EXPECT_EQ(hints->displaytext->text, hints->tutorialvals[0].kh_text[1]);
}

TEST_F(StageTexts, AHintZoneWithoutANumberOrAHintIsReportedNotShown) {
  TutorialCls& hints = *TutorialCls::INSTANCE;
  const std::string before = hints.displaytext->text;
  // The first argument is the set and the second the hint in it, so these calls miss once on each.
  // Both must leave the old text standing.
  hints.FadeInTutorial(9, 0);
  hints.FadeInTutorial(0, 200);
  EXPECT_TRUE(log_.contains("no hint set 9")) << log_.text();
  EXPECT_TRUE(log_.contains("has no hint 200")) << log_.text();
  EXPECT_EQ(hints.displaytext->text, before);
  SceneObject* zone = stage().object().find("1");
  ASSERT_TRUE(zone);
  // Renamed after the stage has opened and still noticed, so the name is read no earlier than
  // this.
  zone->setName("one");
  placeHero({43.0f, 3.5f});
  EXPECT_TRUE(log_.contains("its name must be the hint's number")) << log_.text();
}

TEST_F(StageTexts, TheCheckPointOffersTheSaveAndLetsGoWhenLeft) {
  placeHero({82.5f, 3.5f});
  ASSERT_TRUE(motor()->controller->isinteract) << "standing at the checkpoint";
  SpriteRenderer& prompt = *stage().hud.btninteract;
  EXPECT_TRUE(prompt.object().activeSelf());
  EXPECT_EQ(prompt.sprite.text(), "ui/prompt/0");
  log_.clear();
  press("Interact");
  frames(2);
  EXPECT_TRUE(log_.contains("option 3 (save)")) << log_.text();
  EXPECT_FALSE(manager().ispause) << "no save question yet, so play goes on";
  placeHero({72.0f + 20.0f, 3.5f});
  EXPECT_FALSE(motor()->controller->isinteract);
  EXPECT_FALSE(motor()->controller->oninteracting) << "the next prompt works again";
  EXPECT_FALSE(prompt.object().activeSelf());
  // Leaving must also take the checkpoint's handler off the list, or a later press elsewhere would
  // still offer the save.
  EXPECT_TRUE(stage().OnEvtOtherClick.empty());
}

TEST_F(StageTexts, AFreshRunStartsItsTallyFromNothing) {
  // The tally lives in the GameManager and outlasts the stage, so a fresh run has to clear it.
  manager().playdata.Result.coin = 40.0f;
  manager().playdata.Result.kill = 3;
  reopenStage();
  EXPECT_DOUBLE_EQ(manager().playdata.Result.coin, 0.0);
  EXPECT_EQ(manager().playdata.Result.kill, 0);
}

TEST_F(StageTexts, AContinuedRunPutsBackTheBackgroundAndDisarmsFinishedCombatZones) {
  World& world = engine().world();
  SceneObject& layers = *world.createObject("Layers");
  SceneObject& zones = *world.createObject("CombatZones");
  for (int i = 0; i < 3; ++i) {
    world.createObject("Layer" + std::to_string(i), &layers);
    world.createObject(std::to_string(i), &zones)->addComponent<BoxCollider>();
  }
  // Hand-built groups of three stand in for the stage's own, so that lists of four entries are one
  // too long.
  stage().parallaxbg = &layers;
  stage().enemycombatgroup = &zones;
  // Entry i goes to child i: x and y become the position and the third number the depth. Layer 1
  // thus lands at 4, 5 with depth 6, and the fourth entry has no layer.
  stage().RestoreParallax({{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {7.0f, 8.0f, 9.0f}, {0.0f, 0.0f, 0.0f}});
  for (int i = 0; i < 3; ++i) {
    const Transform& layer = *layers.transform().children()[static_cast<size_t>(i)];
    EXPECT_EQ(layer.position(), (Vec2{1.0f + 3 * i, 2.0f + 3 * i})) << i;
    EXPECT_FLOAT_EQ(layer.depth(), 3.0f + 3 * i) << i;
  }
  EXPECT_TRUE(log_.contains("extra entries are skipped")) << log_.text();
  // A 1 marks a finished zone and switches off its collider, here zone 1 only. The last 1 names
  // zone 3, which does not exist, so it is logged and skipped.
  stage().RestoreCombatZones({0, 1, 0, 1});
  const bool armed[] = {true, false, true};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(zones.transform().children()[static_cast<size_t>(i)]->object().getComponent<BoxCollider>()->enabled(),
              armed[i])
        << i;
  EXPECT_TRUE(log_.contains("marks combat zone 3 finished")) << log_.text();
}

TEST_F(StageTexts, TheRiddenStageLooksForTheRidingHero) {
  manager().user.stageid = StageControl::RidingStageId;
  log_.clear();
  // No hero on foot is expected on this stage, so the helper must not insist on one.
  reopenStage(false);
  EXPECT_TRUE(log_.contains("\"Player/R0\"")) << log_.text();
  EXPECT_FALSE(StageControl::INSTANCE->player) << "never the hero on foot";
}

} // namespace
} // namespace duskrun::test
