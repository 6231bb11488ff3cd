// The floating touch stick: which touches claim it, where it appears, how far the
// knob goes, and that its deflection drives the hero like a stick would.
#include "StageFixture.h"

#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "stage/FloatingJoystick.h"

namespace duskrun::test {
namespace {

using Kind = ScriptedInput::Kind;

class Joystick : public StageFixture {
protected:
  void SetUp() override {
    openStage(0, "Stage/sandbox", "0");
    placeHero({40.0f, 3.2f});
  }
  PlayerController& controller() { return *motor()->controller; }
  FloatingJoystick& stick() { return *controller().joystick; }
  bool claimed() { return controller().movementfinger.has_value(); }
  void lift(int id) { finger(Kind::FingerUp, id, {}); }
};

TEST_F(Joystick, OnlyTheLowerLeftQuarterClaimsIt) {
  // The headless screen is 1280x720, so the quarter ends at (640, 360), inclusive.
  struct Case {
    Vec2 at;
    bool claims;
  };
  const Case cases[] = {{{640.0f, 360.0f}, true}, {{641.0f, 360.0f}, false}, {{640.0f, 361.0f}, false},
                        {{10.0f, 10.0f}, true},   {{1000.0f, 100.0f}, false}};
  for (const Case& c : cases) {
    finger(Kind::FingerDown, 3, c.at);
    EXPECT_EQ(claimed(), c.claims) << c.at.x << "," << c.at.y;
    EXPECT_EQ(stick().joysticksprite->enabled(), c.claims) << "the stick shows only while held";
    lift(3);
    EXPECT_FALSE(claimed());
  }
}

TEST_F(Joystick, StartsInsideTheScreenEdges) {
  // joysticksize (85, 90): the centre keeps half of it from the left and bottom edges.
  struct Case {
    Vec2 screen;
    Vec2 touch;
    Vec2 centre;
  };
  const Case cases[] = {
      {{1280.0f, 720.0f}, {0.0f, 0.0f}, {42.5f, 45.0f}},
      {{1280.0f, 720.0f}, {300.0f, 200.0f}, {300.0f, 200.0f}},
      {{1280.0f, 720.0f}, {300.0f, 700.0f}, {300.0f, 675.0f}},
      {{1280.0f, 80.0f}, {300.0f, 40.0f}, {300.0f, 45.0f}}, // the lower bound is tested first
  };
  InputSystem& input = *InputSystem::current();
  for (const Case& c : cases) {
    input.setScreenSize(c.screen);
    const Vec2 centre = controller().ClampStartPosition(c.touch);
    EXPECT_FLOAT_EQ(centre.x, c.centre.x);
    EXPECT_FLOAT_EQ(centre.y, c.centre.y);
  }
  input.setScreenSize({1280.0f, 720.0f});
  finger(Kind::FingerDown, 1, {0.0f, 0.0f});
  EXPECT_FLOAT_EQ(stick().joystickobj->anchoredPosition.x, 42.5f);
  EXPECT_FLOAT_EQ(stick().joystickobj->anchoredPosition.y, 45.0f);
}

TEST_F(Joystick, TheKnobStopsAtAQuarterOfItsWidthAndTheHeroRuns) {
  finger(Kind::FingerDown, 1, {200.0f, 200.0f});
  finger(Kind::FingerMove, 1, {300.0f, 200.0f});
  EXPECT_FLOAT_EQ(stick().knob->anchoredPosition.x, 21.25f);
  EXPECT_FLOAT_EQ(stick().knob->anchoredPosition.y, 0.0f);
  // Held for a while: the per-frame Move read keeps what the finger says.
  frames(10);
  EXPECT_FLOAT_EQ(motor()->movement.x, 1.0f);
  step();
  EXPECT_FLOAT_EQ(velocity().x, state().speed * 0.02f);
  finger(Kind::FingerMove, 1, {195.0f, 210.0f});
  frames(2);
  EXPECT_FLOAT_EQ(motor()->movement.x, -1.0f) << "any leftward deflection runs left";
}

TEST_F(Joystick, OnlyTheMovementFingerLetsGo) {
  finger(Kind::FingerDown, 1, {200.0f, 200.0f});
  finger(Kind::FingerMove, 1, {260.0f, 200.0f});
  finger(Kind::FingerDown, 2, {250.0f, 150.0f});
  lift(2);
  EXPECT_TRUE(claimed()) << "a second finger does not take or free the stick";
  EXPECT_FLOAT_EQ(stick().knob->anchoredPosition.x, 21.25f);
  lift(1);
  EXPECT_FALSE(claimed());
  EXPECT_FLOAT_EQ(stick().knob->anchoredPosition.x, 0.0f);
  EXPECT_FALSE(stick().knobsprite->enabled());
  frames(2);
  EXPECT_FLOAT_EQ(motor()->movement.x, 0.0f);
}

// The touch layout's buttons press the very actions the gamepad buttons do.
TEST_F(Joystick, OnScreenButtonsHoldTheirActions) {
  // The jump button sits 260 px from the right edge, 90 px up. The UI takes the
  // finger after the frame's input turn, so the action sees the press a frame later.
  finger(Kind::FingerDown, 5, {1020.0f, 90.0f});
  frames(1);
  EXPECT_GT(velocity().y, 0.0f) << "jumped";
  EXPECT_TRUE(motor()->isdoublejump);
  lift(5);
  frames(20);
  finger(Kind::FingerDown, 5, {1020.0f, 90.0f});
  frames(1);
  EXPECT_FALSE(motor()->isdoublejump) << "a second tap is the air jump";
  lift(5);
  // While the stick is held, a button still works.
  placeHero({40.0f, 3.2f});
  finger(Kind::FingerDown, 1, {200.0f, 200.0f});
  finger(Kind::FingerMove, 1, {150.0f, 200.0f});
  finger(Kind::FingerDown, 6, {890.0f, 60.0f}); // dash, 390 px from the right
  frames(1);
  EXPECT_TRUE(motor()->isdash);
  step();
  EXPECT_FLOAT_EQ(velocity().x, -27.0f) << "dashing the way the stick faces";
}

class JoystickWithController : public StageFixture {};

TEST_F(JoystickWithController, IsNeverClaimedInTheControllerLayout) {
  openStage(1, "Stage/sandbox", "1");
  finger(Kind::FingerDown, 1, {200.0f, 200.0f});
  EXPECT_FALSE(motor()->controller->movementfinger.has_value());
}

} // namespace
} // namespace duskrun::test
