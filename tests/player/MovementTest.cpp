// The hero's movement rules, played in the sandbox stage through scripted input.
#include "StageFixture.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Physics.h"
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace duskrun::test {
namespace {

class Movement : public StageFixture {
protected:
  // Beside the left face of the first pillar (x 20..22), high up, pushing into it, until
  // the latched contact has become a slide.
  void slideDownThePillar() {
    placeHero({19.4f, 12.0f}, 0.0);
    hold("Move", {1.0f, 0.0f});
    seconds(0.4);
  }
};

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

TEST_F(Movement, AWallSlideNeverFallsFasterThanOneUnitASecond) {
  for (int hero : {0, 1}) {
    SCOPED_TRACE(hero);
    openStage(hero);
    slideDownThePillar();
    ASSERT_TRUE(motor()->iswallslide) << "sliding after one frame of latched contact";
    // Read after each step: the step's own gravity must not take the body past the cap.
    const float y = position().y;
    float fastest = 0.0f;
    for (int i = 0; i < 30; ++i) {
      step();
      fastest = std::min(fastest, velocity().y);
    }
    EXPECT_GE(fastest, -1.0f - 1e-4f);
    const float fall = y - position().y;
    EXPECT_LE(fall, 0.6f + 1e-3f) << "0.6 s of sliding";
    EXPECT_GE(fall, 0.55f) << "and it does slide, at the cap";
    TearDown();
  }
}

// Touching a wall in the air is not enough: the slide latches only while the stick
// is held, and without it the hero falls past the wall at full speed.
TEST_F(Movement, AWallSlideTakesHoldOnlyWhileTheStickIsHeld) {
  const struct {
    const char* name;
    float stick;
    bool slides;
  } cases[] = {{"pushing into the wall", 1.0f, true}, {"no input", 0.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openStage(0);
    // Facing the pillar's left face (x 20..22), high up.
    placeHero({19.4f, 12.0f}, 0.0);
    hold("Move", {c.stick, 0.0f});
    seconds(0.4);
    ASSERT_TRUE(motor()->iswall()) << "against the wall either way";
    ASSERT_FALSE(grounded());
    EXPECT_EQ(motor()->iswallslide, c.slides);
    EXPECT_EQ(motor()->lockwallslide, c.slides);
    if (c.slides) {
      EXPECT_GE(velocity().y, -1.0f - 1e-4f);
    } else {
      EXPECT_LT(velocity().y, -2.0f) << "falling freely";
    }
    TearDown();
  }
}

TEST_F(Movement, TheWallJumpKicksAwayForItsSevenSteps) {
  for (int hero : {0, 1}) {
    SCOPED_TRACE(hero);
    openStage(hero);
    slideDownThePillar();
    ASSERT_TRUE(motor()->iswallslide);
    EXPECT_FLOAT_EQ(motor()->walljumpDir, -1.0f) << "away from the wall";
    const float x = position().x;
    const float stepGravity = Physics::gravity().y * body().gravityScale() * 0.02f;
    // 0.14 s of kick at 13 units/s away and up: seven steps, 1.82 units, from the very
    // first step after the press. A frame holds at most one step at this frame rate.
    // Pressed in a frame that runs a step, the first step right after the press.
    while (engine().time().accumulator + kFrame + 1e-9 < engine().time().fixedDeltaTime) frames(1);
    send(ScriptedInput::Kind::Press, "Jump");
    int kicks = 0;
    float kickEnd = x;
    for (int f = 0; f < 30; ++f) {
      const auto steps = engine().time().stepCount;
      frames(1);
      if (f == 0) {
        send(ScriptedInput::Kind::Release, "Jump");
        EXPECT_TRUE(motor()->iswalljump);
        EXPECT_LT(motor()->transform().localScale().x, 0.0f) << "turned away from the wall";
      }
      if (engine().time().stepCount == steps) continue;
      if (velocity().x != -13.0f) {
        EXPECT_GT(kicks, 0) << "the first step after the press kicks";
        if (kicks > 0) break;
        continue;
      }
      ++kicks;
      kickEnd = position().x;
      EXPECT_NEAR(velocity().y, 13.0f + stepGravity, 1e-4f);
    }
    EXPECT_EQ(kicks, 7);
    EXPECT_NEAR(x - kickEnd, 1.82f, 1e-3f);
    EXPECT_FALSE(motor()->iswalljump);
    TearDown();
  }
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

// A dash at a wall backs off slowly once the wall is within reach of its probe: the
// hero never ends up pressed against it, let alone through it.
TEST_F(Movement, ADashAtAWallBacksOffBeforeReachingIt) {
  openStage(0);
  // Open floor, facing the first pillar's left face (x 20) from four units away.
  placeHero({16.0f, 3.2f});
  hold("Move", {1.0f, 0.0f});
  frames(2);
  hold("Move", {0.0f, 0.0f});
  ASSERT_GT(motor()->transform().localScale().x, 0.0f);
  press("Dash");
  ASSERT_TRUE(motor()->isdash);
  float nearest = position().x;
  bool backedOff = false;
  while (motor()->isdash) {
    step();
    nearest = std::max(nearest, position().x);
    if (motor()->dashraycastblock) {
      backedOff = true;
      EXPECT_FLOAT_EQ(velocity().x, -1.0f) << "one unit a second, away from the wall";
    }
  }
  EXPECT_TRUE(backedOff) << "the probe saw the wall";
  EXPECT_LT(nearest, 19.5f) << "short of the wall: pressed against it the hero stands at x 19.58";
  EXPECT_FALSE(motor()->iswall());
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

// The pose follows the body from the first frame: a take-off is a jump until the rise
// is over, and a drop through a one-way platform is a fall at once.
TEST_F(Movement, TakeOffsAndDropsShowTheirPoseFromTheFirstFrame) {
  for (int hero : {0, 1}) {
    SCOPED_TRACE(hero);
    openStage(hero);
    placeHero(kOpenFloor, 1.0);
    send(ScriptedInput::Kind::Press, "Jump");
    for (int f = 0; f < 30; ++f) {
      frames(1);
      if (f == 0) send(ScriptedInput::Kind::Release, "Jump");
      if (velocity().y > 0.0f) {
        EXPECT_NE(motor()->anim->currentState().name, "Fall") << "frame " << f;
      }
    }
    // The first one-way platform spans x 33..39 with its top at y 8.
    placeHero({36.0f, 8.5f});
    ASSERT_TRUE(motor()->controller->isinteract);
    press("Interact");
    EXPECT_FALSE(grounded()) << "what it drops through holds nothing";
    EXPECT_EQ(motor()->anim->currentState().name, "Fall");
    TearDown();
  }
}

// A jump gathers itself before it rises; a landing from standing still takes the
// weight for the landing's few frames before the stance comes back; a landing on the
// run runs on.
TEST_F(Movement, AJumpGathersFirstAndAStillLandingSquashes) {
  for (int hero : {0, 1}) {
    SCOPED_TRACE(hero);
    openStage(hero);
    const std::string sheet = "hero" + std::to_string(hero);
    placeHero(kOpenFloor, 1.0);
    auto* sprite = motor()->getComponent<SpriteRenderer>();
    ASSERT_TRUE(sprite);
    send(ScriptedInput::Kind::Press, "Jump");
    frames(1);
    send(ScriptedInput::Kind::Release, "Jump");
    // The first picture of the jump, whichever frame its state begins on.
    std::string first;
    for (int f = 0; f < 4 && first.empty(); ++f) {
      if (sprite->sprite.text().rfind(sheet + "/jump/", 0) == 0) first = sprite->sprite.text();
      else frames(1);
    }
    EXPECT_EQ(first, sheet + "/jump/0") << "the crouch comes first";
    std::vector<std::string> states;
    double landed = -1, stood = -1;
    for (int f = 0; f < 200 && stood < 0; ++f) {
      frames(1);
      const std::string now = motor()->anim->currentState().name;
      if (states.empty() || states.back() != now) states.push_back(now);
      if (now == "Land" && landed < 0) landed = f * kFrame;
      if (now == "Idle" && landed >= 0) stood = f * kFrame;
      if (now == "Land") {
        EXPECT_TRUE(grounded()) << "frame " << f;
      }
    }
    ASSERT_GE(landed, 0.0) << "states: " << ::testing::PrintToString(states);
    ASSERT_GE(stood, 0.0);
    EXPECT_NEAR(stood - landed, 2.0 / 12.0, 2 * kFrame) << "the landing's two frames, then the stance";
    EXPECT_EQ(states.back(), "Idle");

    // Coming down while running does not stop to squash.
    placeHero(kOpenFloor + Vec2{0.0f, 3.0f}, 0.0);
    hold("Move", {1.0f, 0.0f});
    bool squashed = false;
    for (int f = 0; f < 90; ++f) {
      frames(1);
      squashed = squashed || motor()->anim->currentState().name == "Land";
    }
    EXPECT_FALSE(squashed);
    EXPECT_EQ(motor()->anim->currentState().name, "Run");
    TearDown();
  }
}

// Jumping up through a one-way platform is not standing on it: no ride, no drop offer,
// until the hero comes down on top of it.
TEST_F(Movement, RisingThroughAOneWayPlatformIsNotStandingOnIt) {
  openStage(0);
  SceneObject* platform = engine().world().findObject("OneWay0");
  ASSERT_TRUE(platform);
  placeHero({36.0f, 5.0f}, 0.0);
  body().setVelocity({0.0f, 16.0f});
  bool offered = false, carried = false, through = false;
  for (int f = 0; f < 60 && velocity().y >= 0.0f; ++f) {
    frames(1);
    offered = offered || motor()->controller->isinteract;
    carried = carried || motor()->object().parent() == platform;
    through = through || position().y > 8.0f;
  }
  ASSERT_TRUE(through);
  EXPECT_FALSE(offered);
  EXPECT_FALSE(carried);
  seconds(1.0);
  EXPECT_NEAR(position().y, 8.0f, 0.05f) << "landed on top";
  EXPECT_EQ(motor()->object().parent(), platform);
  EXPECT_TRUE(motor()->controller->isinteract);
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

TEST_F(Movement, ACombatLockHoldsTheHeroAtItsBoundsAfterEveryStep) {
  openStage(0);
  // Open floor between the first pillar (x 22) and the raised block (x 60).
  const struct {
    float min, max, start, stick, bound;
  } cases[] = {{10.0f, 30.0f, 25.0f, 1.0f, 30.0f}, {24.0f, 40.0f, 30.0f, -1.0f, 24.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound);
    placeHero({c.start, 3.2f});
    state().SetBoundryPosition(c.min, c.max);
    hold("Move", {c.stick, 0.0f});
    float lowest = c.start, highest = c.start;
    for (int i = 0; i < 100; ++i) {
      step();
      lowest = std::min(lowest, position().x);
      highest = std::max(highest, position().x);
    }
    EXPECT_GE(lowest, c.min - 1e-4f);
    EXPECT_LE(highest, c.max + 1e-4f);
    EXPECT_NEAR(position().x, c.bound, 1e-4f) << "pushed against it, held at the bound itself";
    state().ReleaseBoundryPosition();
    seconds(0.3);
    EXPECT_GT(std::fabs(position().x - c.bound), 1.0f) << "free again once the lock is over";
    hold("Move", {0.0f, 0.0f});
  }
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
