// The hero's movement rules, played in the sandbox stage through scripted input.
#include "StageFixture.h"

#include "engine/physics/Physics.h"

#include <cmath>

namespace duskrun::test {
namespace {

class Movement : public StageFixture {};

// Open ground well away from walls, steps and the pit.
constexpr Vec2 kOpenFloor{40.0f, 3.2f};

TEST_F(Movement, RunsAtSpeedTimesTheStepAndStopsAtOnce) {
  for (int hero : {0, 1}) {
    SCOPED_TRACE(hero);
    openStage(hero);
    placeHero(kOpenFloor);
    ASSERT_TRUE(grounded());
    hold("Move", {1.0f, 0.0f});
    seconds(0.3);
    const float speed = state().speed;
    EXPECT_FLOAT_EQ(velocity().x, speed * 0.02f);
    EXPECT_GT(motor()->transform().localScale().x, 0.0f);
    hold("Move", {0.0f, 0.0f});
    frames(1);
    step();
    EXPECT_FLOAT_EQ(velocity().x, 0.0f) << "no deceleration";
    TearDown();
  }
}

TEST_F(Movement, AnyStickDeflectionRunsAtFullSpeed) {
  openStage(0);
  placeHero(kOpenFloor);
  const float full = state().speed * 0.02f;
  struct Case {
    Vec2 stick;
    float vx;
    float movementY;
  };
  const Case cases[] = {{{1.0f, 0.0f}, full, 0.0f}, {{0.2f, 0.0f}, full, 0.0f}, {{0.3f, -0.9f}, full, -0.9f},
                        {{-0.2f, 0.0f}, -full, 0.0f}};
  for (const Case& c : cases) {
    hold("Move", c.stick);
    frames(2);
    step();
    EXPECT_FLOAT_EQ(velocity().x, c.vx) << c.stick.x;
    EXPECT_FLOAT_EQ(motor()->movement.y, c.movementY);
    EXPECT_FLOAT_EQ(motor()->inputX, c.vx > 0 ? 1.0f : -1.0f);
  }
  hold("Move", {-1.0f, 0.0f});
  frames(2);
  EXPECT_LT(motor()->transform().localScale().x, 0.0f) << "running left mirrors the hero";
}

TEST_F(Movement, OneAirJumpAfterAGroundJump) {
  openStage(1);
  placeHero(kOpenFloor);
  const float lift = state().jumpforce / body().mass();
  press("Jump");
  EXPECT_TRUE(motor()->isdoublejump);
  EXPECT_FALSE(grounded());
  seconds(0.2);
  const float before = velocity().y;
  EXPECT_LT(before, lift) << "gravity has slowed the rise";
  press("Jump");
  EXPECT_FALSE(motor()->isdoublejump);
  EXPECT_NEAR(velocity().y, lift, 1.0f) << "the air jump restarts the rise";
  seconds(0.1);
  const float y = velocity().y;
  press("Jump");
  EXPECT_LT(velocity().y, y) << "a third press in the air does nothing";
}

TEST_F(Movement, WallSlideCapsTheFallAndTheWallJumpKicksAway) {
  openStage(0);
  // Beside the left face of the first pillar (x 20..22), high up, pushing into it.
  placeHero({19.4f, 12.0f}, 0.0);
  hold("Move", {1.0f, 0.0f});
  seconds(0.4);
  ASSERT_TRUE(motor()->iswallslide) << "sliding after one frame of latched contact";
  // Each step starts the slide at most 1 unit/s down; the step's own gravity then adds
  // its share, so that is what the body reads afterwards.
  const float stepGravity = Physics::gravity().y * body().gravityScale() * 0.02f;
  for (int i = 0; i < 20; ++i) {
    step();
    EXPECT_NEAR(velocity().y, -1.0f + stepGravity, 1e-4f);
  }
  EXPECT_FLOAT_EQ(motor()->walljumpDir, -1.0f) << "away from the wall";
  press("Jump");
  EXPECT_TRUE(motor()->iswalljump);
  step();
  EXPECT_FLOAT_EQ(velocity().x, -13.0f);
  EXPECT_NEAR(velocity().y, 13.0f + stepGravity, 1e-4f);
  EXPECT_LT(motor()->transform().localScale().x, 0.0f) << "turned away from the wall";
  seconds(0.2);
  EXPECT_FALSE(motor()->iswalljump) << "the kick lasts 0.14 s";
}

TEST_F(Movement, DashMovesFastWithoutGravityAndHasACooldownAndACost) {
  openStage(0);
  placeHero(kOpenFloor);
  hold("Move", {-1.0f, 0.0f});
  frames(3);
  hold("Move", {0.0f, 0.0f});
  const float mana = state().mana;
  press("Dash");
  EXPECT_TRUE(motor()->isdash);
  EXPECT_NEAR(state().mana, mana - 0.5f, 0.02f) << "less what two frames regenerate";
  step();
  EXPECT_FLOAT_EQ(velocity().x, -27.0f);
  EXPECT_FLOAT_EQ(velocity().y, 0.0f);
  EXPECT_FLOAT_EQ(body().gravityScale(), 0.0f);
  seconds(0.3);
  EXPECT_FALSE(motor()->isdash) << "over after 0.25 s";
  EXPECT_FLOAT_EQ(body().gravityScale(), motor()->originalgravity);
  press("Dash");
  EXPECT_FALSE(motor()->isdash) << "within the cooldown";
  seconds(1.0);
  state().setMana(0.4f);
  press("Dash");
  EXPECT_FALSE(motor()->isdash) << "not enough mana";
  state().setMana(5.0f);
  press("Dash");
  EXPECT_TRUE(motor()->isdash);
}

TEST_F(Movement, JumpingCancelsADash) {
  openStage(1);
  placeHero(kOpenFloor);
  press("Dash");
  ASSERT_TRUE(motor()->isdash);
  press("Jump");
  EXPECT_FALSE(motor()->isdash);
  EXPECT_FLOAT_EQ(body().gravityScale(), motor()->originalgravity);
  EXPECT_GT(velocity().y, 0.0f);
}

TEST_F(Movement, DropsThroughAOneWayPlatformForAWhile) {
  openStage(0);
  // The first one-way platform spans x 33..39 with its top at y 8.
  placeHero({36.0f, 8.5f});
  ASSERT_TRUE(grounded());
  EXPECT_NEAR(position().y, 8.0f, 0.05f);
  ASSERT_TRUE(motor()->controller->isinteract) << "standing on it offers the drop";
  press("Interact");
  seconds(0.5);
  EXPECT_LT(position().y, 7.0f) << "fell through";
  seconds(0.6);
  EXPECT_FALSE(motor()->controller->isinteract);
  // After 0.8 s it holds again: jumping up through it lands on top.
  placeHero({36.0f, 5.0f}, 0.2);
  body().setVelocity({0.0f, 14.0f});
  seconds(1.2);
  EXPECT_NEAR(position().y, 8.0f, 0.1f);
}

TEST_F(Movement, RidesAMovingPlatformAndLeavesIt) {
  openStage(1);
  SceneObject* platform = engine().world().findObject("MovingPlatform");
  ASSERT_TRUE(platform);
  const Vec2 at = platform->transform().position();
  placeHero({at.x, at.y + 0.3f}, 0.3);
  ASSERT_EQ(motor()->object().parent(), platform);
  const float offset = position().x - platform->transform().position().x;
  seconds(0.8);
  EXPECT_NEAR(position().x - platform->transform().position().x, offset, 0.05f) << "carried along";
  press("Jump");
  seconds(0.3);
  EXPECT_EQ(motor()->object().parent(), nullptr);
}

TEST_F(Movement, TheBossWalkInIgnoresInputUntilTheFightZone) {
  openStage(0);
  // BossZone1 stands at x 95..96: a name not ending in 0 walks right.
  placeHero({93.0f, 3.2f});
  hold("Move", {1.0f, 0.0f});
  seconds(0.5);
  ASSERT_TRUE(motor()->startbossfight);
  EXPECT_EQ(motor()->bossfightdir, 1);
  hold("Move", {-1.0f, 0.0f});
  const float mana = state().mana;
  press("Dash");
  EXPECT_FALSE(motor()->isdash);
  EXPECT_NEAR(state().mana, mana, 0.02f);
  step();
  EXPECT_FLOAT_EQ(velocity().x, state().speed * 0.02f) << "walks right whatever is held";
  for (int i = 0; i < 400 && motor()->startbossfight; ++i) frames(1);
  EXPECT_FALSE(motor()->startbossfight) << "the BossFight zone ends it";
  EXPECT_GT(position().x, 103.0f);
  step();
  EXPECT_FLOAT_EQ(velocity().x, -state().speed * 0.02f) << "input counts again";
}

TEST_F(Movement, ACombatLockHoldsTheHeroInside) {
  openStage(0);
  placeHero({25.0f, 3.2f});
  state().SetBoundryPosition(10.0f, 30.0f);
  hold("Move", {1.0f, 0.0f});
  // The clamp runs before each step, so between steps the hero stands at most one
  // step's run past the bound, and it goes no further.
  const float oneStep = state().speed * 0.02f * 0.02f;
  seconds(1.2);
  EXPECT_NEAR(position().x, 30.0f + oneStep, 1e-3f);
  seconds(0.5);
  EXPECT_NEAR(position().x, 30.0f + oneStep, 1e-3f);
  state().ReleaseBoundryPosition();
  seconds(0.3);
  EXPECT_GT(position().x, 31.0f);
}

TEST_F(Movement, TheBossZoneNameSaysWhichWayTheWalkGoes) {
  const struct {
    const char* name;
    int direction;
  } cases[] = {{"BossZone0", -1}, {"BossZone1", 1}, {"Arena10", -1}};
  for (const auto& c : cases) {
    openStage(0);
    SceneObject* zone = StageControl::INSTANCE->object().find("BossZone1");
    ASSERT_TRUE(zone);
    zone->setName(c.name);
    placeHero({93.0f, 3.2f});
    hold("Move", {1.0f, 0.0f});
    seconds(0.5);
    ASSERT_TRUE(motor()->startbossfight) << c.name;
    EXPECT_EQ(motor()->bossfightdir, c.direction) << c.name;
    EXPECT_FALSE(StageControl::INSTANCE->object().find(c.name)) << "the zone is used once";
    TearDown();
  }
}

} // namespace
} // namespace duskrun::test
