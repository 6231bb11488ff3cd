// The land enemy on the ground: how each kind moves, turns, chases and stops, when it
// strikes and with which attack, and how it reacts to hits and knocks.
#include "EnemyFixture.h"

#include "engine/core/Random.h"
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

namespace duskrun::test {
namespace {

class OnFoot : public EnemyFixture {
protected:
  void SetUp() override {
    openField();
    // Far to the left of the open ground, where no enemy placed at 10 or more, facing
    // right, sees it.
    placeHero({2.0f, 2.0f});
  }
  // Stands the hero `gap` units in front of (or, negative, behind) a right-facing enemy.
  void heroAt(float atX) { placeHero({atX, 2.0f}, 0.1); }
};

TEST_F(OnFoot, AStanderWithNobodyInFrontNeverMovesAndOnlyChasesWhatItSees) {
  BasicEnemyCtr* stander = spawn(kStander, {14.0f, 2.0f}, 10.0f, 26.0f, 1);
  ASSERT_TRUE(stander);
  seconds(3.0);
  EXPECT_NEAR(x(*stander), 14.0f, 0.01f) << "speed 0 without the hero in front";
  EXPECT_FLOAT_EQ(stats(*stander).currentspeed, 0.0f);
  // The hero ahead, inside the front box but out of reach of the spear.
  heroAt(20.0f);
  seconds(0.5);
  EXPECT_TRUE(stander->frontdetect);
  EXPECT_FLOAT_EQ(stats(*stander).currentspeed, stats(*stander).chasespeed);
  EXPECT_GT(x(*stander), 14.5f) << "it chases";
}

TEST_F(OnFoot, AWandererPatrolsToAnEdgePausesTurnsAndComesBack) {
  BasicEnemyCtr* wanderer = spawn(kWanderer, {18.0f, 2.0f}, 14.0f, 22.0f, 1);
  ASSERT_TRUE(wanderer);
  // Out past its right edge, it stops for one of its pauses.
  ASSERT_TRUE(until([&] { return wanderer->outofzone; }, 4.0));
  EXPECT_GT(x(*wanderer), 22.0f);
  // The step already on its way still moves it.
  step();
  const float stopped = x(*wanderer);
  seconds(0.3);
  EXPECT_NEAR(x(*wanderer), stopped, 0.01f) << "still while it pauses";
  // Then back the other way, past its start, to the other edge.
  ASSERT_TRUE(until([&] { return wanderer->dir == -1 && !wanderer->outofzone; }, 3.0));
  ASSERT_TRUE(until([&] { return x(*wanderer) < 14.0f; }, 6.0));
  EXPECT_TRUE(until([&] { return wanderer->dir == 1; }, 4.0)) << "and turns again";
}

struct TurnCase {
  const char* name;
  int kind;
  bool jumping;
  bool runningThrough;
  bool turns;
};
void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

class TurningToAHeroBehind : public OnFoot, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurningToAHeroBehind, ItTurnsOnTheNextStepUnlessInTheAirOrRunningThrough) {
  const TurnCase c = GetParam();
  BasicEnemyCtr* enemy = spawn(c.kind, {14.0f, 2.0f}, 4.0f, 26.0f, 1);
  ASSERT_TRUE(enemy);
  seconds(0.2);
  enemy->isrunthrough = c.runningThrough;
  enemy->groundcheck = false;
  enemy->isjumping = c.jumping;
  // Just behind it, inside its back box.
  heroAt(12.0f);
  enemy->isrunthrough = c.runningThrough;
  enemy->isjumping = c.jumping;
  step();
  step();
  EXPECT_EQ(enemy->dir, c.turns ? -1 : 1);
  if (c.turns) {
    EXPECT_LT(enemy->transform().localScale().x, 0.0f) << "drawn facing the hero";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TurningToAHeroBehind,
                         ::testing::Values(TurnCase{"Wanderer", kWanderer, false, false, true},
                                           TurnCase{"WandererInTheAir", kWanderer, true, false, false},
                                           TurnCase{"NinjaStopped", kNinja, false, false, true},
                                           TurnCase{"NinjaRunningThrough", kNinja, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnFoot, TheHeroInTheAttackBoxStopsAWandererAtOnceButNotANinja) {
  BasicEnemyCtr* wanderer = spawn(kWanderer, {12.0f, 2.0f}, 4.0f, 26.0f, 1);
  BasicEnemyCtr* ninja = spawn(kNinja, {12.0f, 2.0f}, 4.0f, 26.0f, 1);
  ASSERT_TRUE(wanderer && ninja);
  // Keep the sequences from stopping them for their own reasons.
  for (BasicEnemyCtr* e : {wanderer, ninja}) e->stopAllSequences();
  heroAt(13.0f);
  step();
  const float w0 = x(*wanderer), n0 = x(*ninja);
  step();
  step();
  ASSERT_TRUE(wanderer->atkdetect && ninja->atkdetect);
  EXPECT_NEAR(x(*wanderer), w0, 1e-4f) << "the wanderer stops to strike";
  EXPECT_GT(x(*ninja), n0 + 0.05f) << "the ninja keeps running";
}

struct NearCase {
  const char* name;
  float gap;
  int expected;
};
void PrintTo(const NearCase& c, std::ostream* out) { *out << c.name; }

class NearAttacks : public OnFoot, public ::testing::WithParamInterface<NearCase> {};

// distancetoatk is a squared distance: 4 means within 2 units.
TEST_P(NearAttacks, TheNearListIsUsedWithinTheSquareRootOfDistancetoatk) {
  const NearCase c = GetParam();
  BasicEnemyCtr* enemy = spawn(kWanderer, {12.0f, 2.0f}, 4.0f, 26.0f, 1);
  ASSERT_TRUE(enemy);
  enemy->atknear = true;
  enemy->distancetoatk = 4.0f;
  enemy->atknearNo = {7};
  stats(*enemy).atkno = {5};
  // An attack box that reaches the hero at either distance.
  enemy->detectorSizes[2] = {6.0f, 2.0f};
  heroAt(12.0f + c.gap);
  ASSERT_TRUE(until([&] { return enemy->waittoatk; }, 3.0));
  EXPECT_EQ(enemy->anim->getInt(EnemyCls::Anim::kAtkNo), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Distances, NearAttacks,
                         ::testing::Values(NearCase{"Within2", 1.9f, 7}, NearCase{"Beyond2", 2.1f, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnFoot, AnEnemyBackAtItsStartStopsReturning) {
  BasicEnemyCtr* enemy = spawn(kWanderer, {14.0f, 2.0f}, 10.0f, 26.0f, 1);
  ASSERT_TRUE(enemy);
  seconds(1.2);
  // Half a unit from where it started, on its way home: 0.25 < 1.
  enemy->transform().setPosition({14.5f, 2.0f});
  enemy->returntostart = enemy->arrivelimit = true;
  frames(2);
  EXPECT_FALSE(enemy->returntostart);
  EXPECT_FALSE(enemy->arrivelimit);
  EXPECT_FALSE(enemy->outofzone);
}

TEST_F(OnFoot, TheZoneClampKeepsItAUnitInsideItsZone) {
  BasicEnemyCtr* enemy = spawn(kWanderer, {15.0f, 2.0f}, 10.0f, 20.0f, 1);
  ASSERT_TRUE(enemy);
  for (const auto& [from, to] : {std::pair{5.0f, 11.0f}, {25.0f, 19.0f}, {15.0f, 15.0f}}) {
    enemy->transform().setPosition({from, 2.0f});
    enemy->BoundryPosition();
    EXPECT_FLOAT_EQ(x(*enemy), to) << from;
  }
}

// Held inside its zone it never leaves it, so the patrol's own turn at the edge never
// comes: the held edge turns it instead of leaving it walking on the spot.
TEST_F(OnFoot, AnEnemyKeptInItsZoneTurnsAtTheEdgeInsteadOfWalkingOnTheSpot) {
  BasicEnemyCtr* enemy = spawn(kWanderer, {15.0f, 2.0f}, 10.0f, 20.0f, 1);
  ASSERT_TRUE(enemy);
  enemy->SubscribeBoundryPosition();
  ASSERT_TRUE(until([&] { return enemy->dir == -1; }, 6.0)) << "turned at the right edge";
  EXPECT_LE(x(*enemy), 19.0f + 1e-3f);
  ASSERT_TRUE(until([&] { return enemy->dir == 1; }, 10.0)) << "and again at the left";
  EXPECT_GE(x(*enemy), 11.0f - 1e-3f);
}

// When it is let loose at frame 0, the first blow follows its 1 s start and the
// first-attack delay; each later one its last pause, and no delay again.
class FirstAttack : public EnemyFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(FirstAttack, ComesAfterTheDelayOfTheDifficultyAndLaterOnesAfterThePauseAlone) {
  const bool hard = GetParam();
  openField({{"difficulty", hard ? "1" : "0"}});
  ASSERT_EQ(stage().isHard(), hard);
  placeHero({13.0f, 2.0f});
  const float low = hard ? 0.1f : 0.8f, high = hard ? 0.5f : 1.2f;
  // Seconds from one frame to the next, and the most a wait and the frame it is seen
  // in can add to a delay.
  const double slack = 3 * kFrame;
  float shortest = 10.0f, longest = 0.0f;
  for (int round = 0; round < 12; ++round) {
    // A new seed every third round: the delays are the random source's, run to run.
    if (round % 3 == 0) engine().random().setSeed(static_cast<std::uint64_t>(17 + round));
    // The hero takes every blow and must live through them all.
    state().setHp(state().maxhp);
    BasicEnemyCtr* enemy = spawn(kWanderer, {12.0f, 2.0f}, 4.0f, 26.0f, 1);
    ASSERT_TRUE(enemy);
    const double out = now() - kFrame;
    // What it did in its last life shows until its first step; the attack comes later.
    ASSERT_TRUE(until([&] { return enemy->isatking && now() - out > 0.5; }, 3.0));
    const double first = now() - out - 1.0;
    EXPECT_GE(first, low - slack) << round;
    EXPECT_LE(first, high + slack) << round;
    shortest = std::min(shortest, static_cast<float>(first));
    longest = std::max(longest, static_cast<float>(first));
    // The next blow: the pause it drew, then at once.
    const double struck = now();
    ASSERT_TRUE(until([&] { return !enemy->isatking; }, 2.0));
    ASSERT_TRUE(until([&] { return enemy->isatking; }, 3.0));
    const double pause = now() - struck;
    const auto& delays = stats(*enemy).atkdelay;
    EXPECT_TRUE(std::any_of(delays.begin(), delays.end(), [&](float d) { return std::fabs(pause - d) <= slack; }))
        << "a pause of " << pause << " s is none of the model's";
    enemy->object().setActive(false);
    enemy->SetParentKey(-1, -1, -1);
  }
  EXPECT_GT(longest - shortest, (high - low) * 0.3f) << "the delay is drawn, not fixed";
}

INSTANTIATE_TEST_SUITE_P(Difficulties, FirstAttack, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Hard" : "Normal"); });

// A runner that has just left its zone stops, and on one time in two (a draw of {0, 1})
// turns back to it and jumps there, forward; between two exits it runs through.
TEST_F(OnFoot, ARunnerLeavingItsZoneJumpsBackToItAboutHalfTheTime) {
  // Far enough from the hero that it never sees it, even looking back from past its zone.
  BasicEnemyCtr* ninja = spawn(kNinja, {20.0f, 2.0f}, 18.0f, 22.0f, 1);
  ASSERT_TRUE(ninja);
  int exits = 0, jumps = 0;
  bool out = false;
  for (int f = 0; f < static_cast<int>(40.0 / kFrame) && exits < 12; ++f) {
    frames(1);
    if (ninja->outofzone && ninja->arrivelimit && !out) {
      out = true;
      ++exits;
      const bool toward = (x(*ninja) < 18.0f && ninja->dir == 1) || (x(*ninja) > 22.0f && ninja->dir == -1);
      // Up in the air within a few steps when it jumped.
      bool rose = false;
      for (int i = 0; i < 6 && !rose; ++i) {
        step();
        rose = ninja->rb->velocity().y > 1.0f;
      }
      if (rose) {
        ++jumps;
        EXPECT_TRUE(toward) << "it jumps facing its zone";
      }
      EXPECT_FALSE(ninja->isrunthrough) << "stopped out here, it may strike";
    }
    if (!ninja->outofzone) out = false;
  }
  ASSERT_GE(exits, 8);
  EXPECT_GT(jumps, 0);
  EXPECT_LT(jumps, exits);
}

} // namespace
} // namespace duskrun::test
