// Attacks and skills: the one-press buffer and the combo hooks, air suspension,
// skill costs and cooldowns, the dash attack and the shield.
#include "StageFixture.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/UIText.h"
#include "engine/platform/FileIO.h"
#include "world/TrainingTarget.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace duskrun::test {
namespace {

class Attacks : public StageFixture {
protected:
  void SetUp() override {
    openStage(0);
    placeHero({40.0f, 3.2f});
  }
  // A small machine with four ground and three air steps, each 0.2 s long, on the
  // hooks the hero's real machine uses.
  void useComboMachine() {
    auto text = readFile(std::string(DUSKRUN_TEST_FIXTURES) + "/ComboMachine.json");
    ASSERT_TRUE(text);
    auto controller = AnimatorController::parse(nlohmann::json::parse(*text), "ComboMachine.json");
    ASSERT_TRUE(controller);
    motor()->anim->setController(controller);
    frames(2);
  }
  // Presses attack `count` times a few frames apart and lists the states it went through.
  std::vector<std::string> combo(int count, int gap = 4, int after = 60) {
    std::vector<std::string> seen;
    auto note = [&] {
      const std::string name = motor()->anim->currentState().name;
      if (seen.empty() || seen.back() != name) seen.push_back(name);
    };
    for (int i = 0; i < count; ++i) {
      send(ScriptedInput::Kind::Press, "Atk");
      frames(1);
      note();
      send(ScriptedInput::Kind::Release, "Atk");
      for (int f = 0; f < gap; ++f) {
        frames(1);
        note();
      }
    }
    for (int f = 0; f < after; ++f) {
      frames(1);
      note();
    }
    return seen;
  }
};

// The hero's own machine: a press plays the first attack, whose clip spawns the
// descriptor's hitbox from the hero's pool at the strike.
TEST_F(Attacks, APressPlaysTheFirstAttackAndItsHitboxComesOut) {
  for (int hero : {0, 1}) {
    SCOPED_TRACE(hero);
    if (hero == 1) {
      TearDown();
      openStage(1);
      placeHero({40.0f, 3.2f});
    }
    auto activeBoxes = [] {
      int n = 0;
      for (const PooledObject& e : StageControl::INSTANCE->pools.pobj_pooling) n += e.object && e.object->activeSelf() ? 1 : 0;
      return n;
    };
    EXPECT_EQ(activeBoxes(), 0);
    press("Atk");
    EXPECT_EQ(motor()->anim->currentState().name, "Atk1");
    EXPECT_TRUE(motor()->isatking);
    int most = 0;
    for (int f = 0; f < 40; ++f) {
      frames(1);
      most = std::max(most, activeBoxes());
    }
    EXPECT_GE(most, 1) << "the strike spawned a hitbox";
    seconds(1.0);
    EXPECT_EQ(motor()->anim->currentState().name, "Idle");
  }
}

// The same rules on each hero's own machine, as content: every step is wired to its
// hook, the ground has four and the air three.
TEST_F(Attacks, EachHerosOwnMachineChainsFourGroundAndThreeAirSteps) {
  for (int hero : {0, 1}) {
    SCOPED_TRACE(hero);
    if (hero == 1) {
      TearDown();
      openStage(1);
      placeHero({40.0f, 3.2f});
    }
    const auto ground = combo(5, 6);
    ASSERT_GE(ground.size(), 5u);
    const std::vector<std::string> first(ground.begin(), ground.begin() + 5);
    const std::vector<std::string> expected = {"Atk1", "Atk2", "Atk3", "Atk4", "Idle"};
    EXPECT_EQ(first, expected);
    seconds(1.5);
    press("Jump");
    seconds(0.15);
    const auto air = combo(4, 6, 10);
    // The fourth press waits in the buffer (there is no fourth air step) and may open
    // the ground combo on landing; in the air there are three steps.
    std::vector<std::string> steps;
    for (const std::string& name : air)
      if (name.rfind("AirAtk", 0) == 0) steps.push_back(name);
    EXPECT_EQ(steps, (std::vector<std::string>{"AirAtk1", "AirAtk2", "AirAtk3"}));
    seconds(2.0);
  }
}

TEST_F(Attacks, FivePressesOnTheGroundGiveTheFourStepsAtMost) {
  useComboMachine();
  // A fifth press lands in the last step, waits, and starts the next combo from rest.
  const auto seen = combo(5, 6);
  ASSERT_GE(seen.size(), 5u);
  const std::vector<std::string> first(seen.begin(), seen.begin() + 5);
  const std::vector<std::string> expected = {"Atk1", "Atk2", "Atk3", "Atk4", "Idle"};
  EXPECT_EQ(first, expected);
}

// A press that finds the buffer closed buffers nothing and opens it: the next press
// is the one that attacks.
TEST_F(Attacks, APressOnAClosedBufferOnlyOpensIt) {
  useComboMachine();
  motor()->canreceiveinput = false;
  press("Atk");
  EXPECT_FALSE(motor()->inputreceive);
  EXPECT_TRUE(motor()->canreceiveinput);
  EXPECT_EQ(motor()->anim->currentState().name, "Idle") << "nothing was buffered";
  press("Atk");
  EXPECT_EQ(motor()->anim->currentState().name, "Atk1");
}

// The fourth step waits for the ground: a third step whose ground drops away keeps its
// press until the hero lands instead of striking in the air.
TEST_F(Attacks, TheFourthStepIsNeverStruckInTheAir) {
  useComboMachine();
  for (int f = 0; f < 60 && motor()->anim->currentState().name != "Atk3"; ++f) {
    if (f % 6 == 0) send(ScriptedInput::Kind::Press, "Atk");
    frames(1);
    send(ScriptedInput::Kind::Release, "Atk");
  }
  ASSERT_EQ(motor()->anim->currentState().name, "Atk3");
  // Off the ledge: high above the floor, mid-step, with the fourth press waiting.
  placeHero({40.0f, 9.0f}, 0.0);
  send(ScriptedInput::Kind::Press, "Atk");
  bool waited = false, struck = false;
  for (int f = 0; f < 40 && !grounded(); ++f) {
    frames(1);
    if (f == 0) send(ScriptedInput::Kind::Release, "Atk");
    const std::string now = motor()->anim->currentState().name;
    struck = struck || (now == "Atk4" && !grounded());
    waited = waited || (now == "Atk3" && motor()->inputreceive);
  }
  EXPECT_FALSE(struck) << "the fourth step in the air";
  EXPECT_TRUE(waited) << "the third step held the press in the air";
}

TEST_F(Attacks, TheAirComboHasThreeStepsAndThenWaitsForTheGround) {
  useComboMachine();
  press("Jump");
  seconds(0.15);
  const auto seen = combo(4, 6, 10);
  const std::set<std::string> air(seen.begin(), seen.end());
  EXPECT_TRUE(air.count("AirAtk1") && air.count("AirAtk2") && air.count("AirAtk3"));
  EXPECT_FALSE(air.count("Atk4")) << "no fourth step in the air";
  EXPECT_GT(motor()->aircombostep, 0);
  // Once the air combo is used up (its hover over), presses wait for the ground.
  placeHero({40.0f, 9.0f}, 0.0);
  motor()->alreadyair = true;
  // An empty buffer, as a consumed press leaves it.
  motor()->inputreceive = false;
  motor()->canreceiveinput = true;
  press("Atk");
  EXPECT_FALSE(motor()->inputreceive) << "refused in the air";
  seconds(1.5);
  ASSERT_TRUE(motor()->isground());
  EXPECT_FALSE(motor()->alreadyair) << "landing clears it";
  EXPECT_EQ(motor()->aircombostep, 0);
  press("Atk");
  EXPECT_NE(motor()->anim->currentState().name, "Idle") << "and the ground combo answers again";
}

// Mashing attack through a whole fall: the air combo once, three steps at most, and
// the hero comes down; the presses never hold it up in the air one after another.
TEST_F(Attacks, MashingThroughAFallGivesAtMostThreeAirStepsAndLands) {
  for (int hero : {0, 1}) {
    SCOPED_TRACE(hero);
    if (hero == 1) {
      TearDown();
      openStage(1);
      placeHero({40.0f, 3.2f});
    }
    press("Jump");
    seconds(0.15);
    ASSERT_FALSE(grounded());
    std::vector<std::string> air;
    std::string last;
    for (int f = 0; f < 270 && !grounded(); ++f) {
      if (f % 4 == 0) send(ScriptedInput::Kind::Press, "Atk");
      frames(1);
      send(ScriptedInput::Kind::Release, "Atk");
      const std::string now = motor()->anim->currentState().name;
      if (now != last && now.rfind("AirAtk", 0) == 0) air.push_back(now);
      last = now;
    }
    std::string seen;
    for (const std::string& s : air) seen += s + " ";
    EXPECT_TRUE(grounded()) << "3 s of mashing and still in the air: " << seen;
    EXPECT_LE(air.size(), 3u) << seen;
    EXPECT_EQ(std::count(air.begin(), air.end(), "AirAtk1"), 1) << seen;
    seconds(1.0);
  }
}

// An air combo that brings the hero to the ground before its hover is over leaves the
// next fall its own air combo.
TEST_F(Attacks, AnAirComboEndedOnTheGroundLeavesTheNextFallItsAirAttack) {
  for (int hero : {0, 1}) {
    SCOPED_TRACE(hero);
    TearDown();
    openStage(hero);
    // On the raised block (x 60..65, top at y 6), well back from its right edge.
    placeHero({61.5f, 6.2f});
    ASSERT_TRUE(grounded());
    press("Jump");
    seconds(0.12);
    for (int f = 0; f < 180 && !grounded(); ++f) {
      if (f % 4 == 0) send(ScriptedInput::Kind::Press, "Atk");
      frames(1);
      send(ScriptedInput::Kind::Release, "Atk");
    }
    ASSERT_TRUE(grounded());
    ASSERT_LT(position().x, 65.0f) << "came down on the block";
    seconds(0.8);
    EXPECT_FALSE(motor()->alreadyair) << "landing cleared it, and the hover's end did not set it again";
    hold("Move", {1.0f, 0.0f});
    for (int f = 0; f < 120 && grounded(); ++f) frames(1);
    hold("Move", {0.0f, 0.0f});
    ASSERT_FALSE(grounded()) << "walked off the block's edge";
    frames(3);
    press("Atk");
    frames(2);
    EXPECT_EQ(motor()->anim->currentState().name, "AirAtk1") << "the fall's own air attack";
  }
}

TEST_F(Attacks, AirSuspensionHoldsTheHeroWithoutGravityOnce) {
  press("Jump");
  seconds(0.15);
  motor()->StartOnAirCombo(0.3f);
  EXPECT_TRUE(motor()->isonair);
  EXPECT_FLOAT_EQ(body().gravityScale(), 0.0f);
  motor()->StartOnAirCombo(0.3f); // ignored while one runs
  step();
  EXPECT_FLOAT_EQ(velocity().x, 0.0f);
  EXPECT_NEAR(velocity().y, 0.0f, 1e-4f) << "held still";
  seconds(0.35);
  EXPECT_FALSE(motor()->isonair);
  EXPECT_FLOAT_EQ(body().gravityScale(), motor()->originalgravity);
  EXPECT_TRUE(motor()->alreadyair);
}

TEST_F(Attacks, SkillsCostManaStartTheirCooldownAndRefuseAtWalls) {
  state().setMana(0.9f);
  press("S1");
  EXPECT_FALSE(StageControl::INSTANCE->hud.s1cooldown) << "not enough mana: nothing starts";
  state().setMana(1.0f);
  press("S1");
  EXPECT_NEAR(state().mana, 0.0f, 0.02f);
  EXPECT_TRUE(StageControl::INSTANCE->hud.s1cooldown);
  EXPECT_EQ(motor()->skillno, 1);
  state().setMana(5.0f);
  press("S1");
  EXPECT_NEAR(state().mana, 5.0f, 0.02f) << "locked for 10 s";
  seconds(10.1);
  EXPECT_FALSE(StageControl::INSTANCE->hud.s1cooldown);

  // Against the first slide wall, standing on the floor.
  placeHero({19.4f, 3.2f});
  hold("Move", {1.0f, 0.0f});
  frames(3);
  hold("Move", {0.0f, 0.0f});
  ASSERT_TRUE(motor()->iswall());
  const float mana = state().mana;
  press("S3");
  EXPECT_NEAR(state().mana, mana, 0.02f) << "no skill while touching a wall";
}

TEST_F(Attacks, SkillTwoIsADashAttackWithItsHitboxOnThePress) {
  placeHero({40.0f, 3.2f});
  state().setMana(5.0f);
  const float x = position().x;
  press("S2");
  EXPECT_TRUE(motor()->isdashatk);
  EXPECT_TRUE(StageControl::INSTANCE->hud.s2cooldown);
  seconds(0.5);
  EXPECT_FALSE(motor()->isdashatk);
  EXPECT_NEAR(position().x - x, 35.0f * 0.22f, 0.8f) << "a dash attack of about 7.7 units";
}

TEST_F(Attacks, AShieldGivenDuringAShieldSetsItsNewEnd) {
  motor()->EvtShield(5.0f);
  EXPECT_TRUE(motor()->isshield);
  SceneObject* ring = motor()->shield->find("Ring");
  ASSERT_TRUE(ring);
  seconds(1.0);
  EXPECT_TRUE(ring->activeSelf()) << "the shield's machine shows its ring";
  EXPECT_NEAR(motor()->shield->transform().localRotation(), 500.0f, 15.0f) << "turning at 500 degrees a second";
  motor()->EvtShield(3.0f); // a supply's 3 s shield
  seconds(2.8);
  EXPECT_TRUE(motor()->isshield);
  seconds(0.4);
  EXPECT_FALSE(motor()->isshield) << "3 s after the supply, not 5 s after the first";
  frames(3);
  EXPECT_FALSE(ring->activeSelf());
  const float hp = state().hp;
  motor()->EvtShield(1.0f);
  motor()->TakenDamage(10.0f);
  EXPECT_FLOAT_EQ(state().hp, hp) << "shielded";
}

} // namespace
} // namespace duskrun::test

namespace duskrun::test {
namespace {

// The ground combo on the straw dummy at every pressing rhythm a player uses, from
// mashing to a steady beat: each step's blow lands before the next step starts, so the
// four blows land in order whatever the rhythm.
struct Rhythm {
  int hero;
  int gap; // frames from one press to the next
};
// A failing case names itself.
void PrintTo(const Rhythm& r, std::ostream* out) { *out << "hero " << r.hero << ", a press every " << r.gap << " frames"; }

class ComboRhythm : public StageFixture, public ::testing::WithParamInterface<Rhythm> {};

TEST_P(ComboRhythm, EveryStepOfTheGroundComboLandsItsBlow) {
  const Rhythm rhythm = GetParam();
  openStage(rhythm.hero);
  SceneObject* found = engine().world().findObject("Target0");
  ASSERT_TRUE(found);
  auto* dummy = found->getComponent<TrainingTarget>();
  ASSERT_TRUE(dummy);
  placeHero({found->transform().position().x - 1.6f, 3.2f});
  hold("Move", {1.0f, 0.0f});
  frames(1);
  hold("Move", {0.0f, 0.0f});
  frames(2);

  // Pressing on the beat until the last step has begun; the steps entered and the
  // blows landed until the hero is back at rest.
  std::vector<std::string> steps;
  const int before = dummy->hits;
  for (int frame = 0; frame < 400; ++frame) {
    const bool toCome = steps.empty() || steps.back() != "Atk4";
    if (toCome && frame % rhythm.gap == 0) send(ScriptedInput::Kind::Press, "Atk");
    frames(1);
    send(ScriptedInput::Kind::Release, "Atk");
    const std::string now = motor()->anim->currentState().name;
    const bool attacking = now.rfind("Atk", 0) == 0;
    if (attacking && (steps.empty() || steps.back() != now)) steps.push_back(now);
    if (!steps.empty() && !attacking) break;
  }
  std::string seen;
  for (const std::string& s : steps) seen += s + " ";
  const int blows = dummy->hits - before;
  EXPECT_EQ(steps, (std::vector<std::string>{"Atk1", "Atk2", "Atk3", "Atk4"})) << seen;
  EXPECT_EQ(blows, 4) << "blows landed on the dummy; steps: " << seen;
}

std::vector<Rhythm> rhythms() {
  std::vector<Rhythm> out;
  for (int hero : {0, 1})
    for (int gap = 4; gap <= 20; gap += 2) out.push_back({hero, gap});
  return out;
}

INSTANTIATE_TEST_SUITE_P(HeroesAndRhythms, ComboRhythm, ::testing::ValuesIn(rhythms()),
                         [](const ::testing::TestParamInfo<Rhythm>& info) {
                           return "Hero" + std::to_string(info.param.hero) + "Every" +
                                  std::to_string(info.param.gap) + "Frames";
                         });

} // namespace
} // namespace duskrun::test
