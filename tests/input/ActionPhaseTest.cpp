/*
 * Feeds device events to input actions and checks the phases and values that come out. A table of
 * cases drives one parameterised test, in which a step sends the events of a frame, the fixture
 * runs that frame and a PhaseLog collects S, P and C for started, performed and cancelled. The
 * tests after it cover values, enabling, callbacks and binding filters in the same rhythm of load,
 * enable, send events, run a frame, read. The order matters, since a button already down when its
 * action is enabled may stay silent until it is pressed anew.
 */
#include "InputFixture.h"

#include "engine/core/InputScript.h"
#include "engine/input/InputActionAsset.h"

#include <gtest/gtest.h>

#include <functional>

namespace duskrun {
namespace {

using testing::InputFixture;
using testing::PhaseLog;
using Step = std::function<void(InputFixture&)>;

// Each entry of frames is one frame: what to send, then the exact phases expected from that frame
// alone. An empty string demands silence, it does not skip the check.
struct PhaseCase {
  const char* name;
  const char* action;
  // Events of each frame and the phases the action goes through in that frame.
  std::vector<std::pair<Step, std::string>> frames;
};
// A failing case names itself.
void PrintTo(const PhaseCase& c, std::ostream* out) { *out << c.name; }

// The presses are sent in order inside a single frame, so a key's down and up in one list make a
// tap. The step keeps its own copy of the list because the table outlives the call.
Step keys(std::vector<std::pair<SDL_Scancode, bool>> presses) {
  return [presses](InputFixture& f) {
    for (auto [code, down] : presses) f.key(code, down);
  };
}
Step pad(SDL_GameControllerButton b, bool down) { return [=](InputFixture& f) { f.padButton(b, down); }; }
Step axis(SDL_GameControllerAxis a, float v) { return [=](InputFixture& f) { f.padAxis(a, v); }; }
// An idle frame, used to show that a control held without change raises no further phase.
Step nothing() { return [](InputFixture&) {}; }
// A trigger held at exactly the press point: a scripted control reads as given, where
// SDL's whole-number axes never land on it.
Step triggerAtThePressPoint() {
  // The press point is read when the step runs, so it follows the fixture's settings. The table
  // expects SP for it, which makes the comparison inclusive.
  return [](InputFixture& f) {
    f.input.apply({{ScriptedInput::Kind::Axis, "<Gamepad>/rightTrigger", {f.input.settings().pressPoint, 0.0f}}});
  };
}

// A button gives SP when pressed, silence while held and C when released. With two bindings held,
// letting one go stays silent and only the last release cancels. For Move, adding D to W turns (0,
// 1) into (0.7071, 0.7071), a changed value of a running action, hence P without a new S. A stick
// at 0.1 lies below the deadzone's 0.125 and counts as rest. The pass-through action gives P for
// press and release alike, with neither S nor C.
const PhaseCase kPhaseCases[] = {
    {"KeyboardButton", "Player/Jump",
     {{keys({{SDL_SCANCODE_SPACE, true}}), "SP"}, {nothing(), ""}, {keys({{SDL_SCANCODE_SPACE, false}}), "C"}}},
    {"GamepadButton", "Player/Jump",
     {{pad(SDL_CONTROLLER_BUTTON_A, true), "SP"}, {pad(SDL_CONTROLLER_BUTTON_A, false), "C"}}},
    {"TapInsideOneFrame", "Player/Jump", {{keys({{SDL_SCANCODE_SPACE, true}, {SDL_SCANCODE_SPACE, false}}), "SPC"}}},
    {"TwoBindingsHeldOneReleased", "Player/Interact",
     {{keys({{SDL_SCANCODE_F, true}}), "SP"},
      {keys({{SDL_SCANCODE_DOWN, true}}), ""},
      {keys({{SDL_SCANCODE_F, false}}), ""},
      {keys({{SDL_SCANCODE_DOWN, false}}), "C"}}},
    {"TriggerPastThePressPoint", "Player/S3",
     {{axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.3f), ""},
      {axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.8f), "SP"},
      {axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.2f), "C"}}},
    {"TriggerExactlyAtThePressPoint", "Player/S3", {{triggerAtThePressPoint(), "SP"}}},
    {"WasdComposite", "Player/Move",
     {{keys({{SDL_SCANCODE_W, true}}), "SP"},
      {keys({{SDL_SCANCODE_D, true}}), "P"},
      {keys({{SDL_SCANCODE_W, false}}), "P"},
      {keys({{SDL_SCANCODE_D, false}}), "C"}}},
    {"StickInsideDeadzoneIsRest", "Player/Move",
     {{axis(SDL_CONTROLLER_AXIS_LEFTX, 0.1f), ""},
      {axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f), "SP"},
      {axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f), "C"}}},
    {"GamepadDpadNavigates", "UI/ScrollDown",
     {{pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true), "SP"}, {pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false), "C"}}},
    {"PassThroughPerformsOnEveryChange", "UI/MiddleClick",
     {{[](InputFixture& f) { f.mouseButton(SDL_BUTTON_MIDDLE, true); }, "P"},
      {nothing(), ""},
      {[](InputFixture& f) { f.mouseButton(SDL_BUTTON_MIDDLE, false); }, "P"}}},
};

class ActionPhases : public ::testing::TestWithParam<PhaseCase> {};

// Each case gets a fresh fixture and asset, so no held control or enabled action leaks into the
// next one.
TEST_P(ActionPhases, FollowTheControls) {
  const PhaseCase& c = GetParam();
  InputFixture f;
  auto asset = InputActionAsset::load("Input/PlayerInput");
  ASSERT_TRUE(asset);
  InputAction* action = asset->findAction(c.action);
  ASSERT_TRUE(action) << c.action;
  action->enable();
  PhaseLog log(*action);
  for (size_t i = 0; i < c.frames.size(); ++i) {
    // Emptied before each frame, so a stray phase is reported in the frame that raised it. Frames
    // are counted from 1 in the message.
    log.phases.clear();
    c.frames[i].first(f);
    f.frame();
    EXPECT_EQ(log.phases, c.frames[i].second) << "frame " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Input, ActionPhases, ::testing::ValuesIn(kPhaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ActionValues, CompositeDiagonalIsNormalisedAndStickYPointsUp) {
  InputFixture f;
  auto asset = InputActionAsset::load("Input/PlayerInput");
  InputAction& move = *asset->findAction("Move");
  move.enable();
  f.key(SDL_SCANCODE_W, true);
  f.key(SDL_SCANCODE_A, true);
  f.frame();
  // W and A together give (-1, 1), of length 1.4142. Divided by that, each part has size 0.7071,
  // so a diagonal is no faster than a straight move.
  EXPECT_NEAR(move.readValue().x, -0.7071f, 1e-3f);
  EXPECT_NEAR(move.readValue().y, 0.7071f, 1e-3f);
  // rfind with start 0 can match only at the beginning, so this asks whether the control is any
  // key of the keyboard.
  EXPECT_EQ(move.activeControl().rfind("<Keyboard>/", 0), 0u);
  // The keys go up in the same frame in which the stick moves, which leaves the stick as the one
  // live control.
  f.key(SDL_SCANCODE_W, false);
  f.key(SDL_SCANCODE_A, false);
  // SDL's stick y grows downwards; a stick pushed down reads as negative y.
  f.padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.3f);
  f.padAxis(SDL_CONTROLLER_AXIS_LEFTY, 0.9f);
  f.frame();
  EXPECT_GT(move.readValue().x, 0.0f);
  EXPECT_LT(move.readValue().y, -0.8f);
  EXPECT_EQ(move.activeControl(), "<Gamepad>/leftStick");
}

// The rescaled value is (stick - 0.125) / 0.8, held to 1. For 0.2 that is 0.075 / 0.8 = 0.09375,
// for 0.5 it is 0.375 / 0.8 = 0.46875. A full 1.0 would give 1.09375 and is cut to 1, and a
// negative stick keeps its sign.
TEST(ActionValues, StickDeadzoneRescalesTheLiveRange) {
  struct Case {
    float stick;
    float expected;
  };
  // Live range 0.125 .. 0.925 from the shipped settings maps onto 0 .. 1.
  const Case cases[] = {{0.1f, 0.0f}, {0.2f, 0.09375f}, {0.5f, 0.46875f}, {1.0f, 1.0f}, {-1.0f, -1.0f}};
  for (const auto& c : cases) {
    // A new fixture per value, so the stick starts from rest each time.
    InputFixture f;
    auto asset = InputActionAsset::load("Input/PlayerInput");
    InputAction& aim = *asset->findAction("RighAngle");
    aim.enable();
    f.padAxis(SDL_CONTROLLER_AXIS_RIGHTX, c.stick);
    f.frame();
    EXPECT_NEAR(aim.readValue().x, c.expected, 1e-3f) << "stick " << c.stick;
  }
}

TEST(ActionEnabling, HeldButtonWaitsForReleaseWithoutInitialCheck) {
  InputFixture f;
  auto asset = InputActionAsset::load("Input/PlayerInput");
  InputAction& jump = *asset->findAction("Jump");
  InputAction& move = *asset->findAction("Move");
  PhaseLog jumps(jump), moves(move);
  f.key(SDL_SCANCODE_SPACE, true);
  f.key(SDL_SCANCODE_D, true);
  // This frame runs with both actions off, so the keys are already held when they are enabled.
  f.frame();
  jump.enable();
  move.enable(); // has the initial state check: the held key counts at once
  f.frame();
  EXPECT_EQ(jumps.phases, "");
  EXPECT_EQ(moves.phases, "SP");
  // The release and the new press get a frame each. Jump has to see the key up before a press
  // counts for it.
  f.key(SDL_SCANCODE_SPACE, false);
  f.frame();
  f.key(SDL_SCANCODE_SPACE, true);
  f.frame();
  EXPECT_EQ(jumps.phases, "SP");
}

TEST(ActionEnabling, DisablingAHeldActionCancelsIt) {
  InputFixture f;
  auto asset = InputActionAsset::load("Input/PlayerInput");
  InputActionMap& player = *asset->findActionMap("Player");
  player.enable();
  EXPECT_TRUE(player.enabled());
  InputAction& dash = *asset->findAction("Dash");
  PhaseLog log(dash);
  f.key(SDL_SCANCODE_K, true);
  f.frame();
  // The cancel comes out of disable() itself, as no frame runs before the check.
  dash.disable();
  EXPECT_EQ(log.phases, "SPC");
  EXPECT_FALSE(dash.isPressed());
  // A map still counts as enabled while other actions in it are on.
  EXPECT_TRUE(player.enabled()); // the others are still on
  // The key goes up after the action has ended, so no second C may follow.
  f.key(SDL_SCANCODE_K, false);
  f.frame();
  EXPECT_EQ(log.phases, "SPC");
  player.disable();
  EXPECT_FALSE(player.enabled());
}

// Loading one path twice gives separate actions. The key press is there for both, but only the
// enabled action takes it.
TEST(ActionEnabling, CollectionsFromOneDocumentAreIndependent) {
  InputFixture f;
  auto a = InputActionAsset::load("Input/PlayerInput");
  auto b = InputActionAsset::load("Input/PlayerInput");
  a->findAction("Jump")->enable();
  f.key(SDL_SCANCODE_SPACE, true);
  f.frame();
  EXPECT_TRUE(a->findAction("Jump")->isPressed());
  EXPECT_FALSE(b->findAction("Jump")->enabled());
  EXPECT_FALSE(b->findAction("Jump")->isPressed());
}

TEST(ActionCallbacks, ContextNamesTheControlAndDevice) {
  InputFixture f;
  auto asset = InputActionAsset::load("Input/PlayerInput");
  InputActionMap& ui = *asset->findActionMap("UI");
  ui.enable();
  std::vector<std::string> seen;
  EventConnections callbacks = ui.setCallbacks([&](const InputActionContext& c) {
    seen.push_back(c.action->name() + ":" + phaseName(c.phase) + ":" + c.control + ":" + c.layout);
  });
  f.padButton(SDL_CONTROLLER_BUTTON_START, true);
  f.frame();
  // An assert, because the entries are indexed right after it.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "PauseGame:Started:<Gamepad>/start:Gamepad");
  EXPECT_EQ(seen[1], "PauseGame:Performed:<Gamepad>/start:Gamepad");
  // Clearing the connections removes the handler, so the release that follows adds no entry.
  callbacks.clear();
  f.padButton(SDL_CONTROLLER_BUTTON_START, false);
  f.frame();
  EXPECT_EQ(seen.size(), 2u);
}

TEST(ActionCallbacks, HandlerMayDestroyAnotherCollection) {
  InputFixture f;
  auto a = InputActionAsset::load("Input/PlayerInput");
  auto b = InputActionAsset::load("Input/PlayerInput");
  a->enable();
  b->enable();
  // Both collections listen to Space, and b is destroyed while a is still in the middle of
  // reporting it. The frame must finish without touching b's actions, and a must still end up
  // pressed.
  const EventConnection destroying = a->findAction("Jump")->started.add([&](const InputActionContext&) { b.reset(); });
  f.key(SDL_SCANCODE_SPACE, true);
  f.frame();
  EXPECT_FALSE(b);
  EXPECT_TRUE(a->findAction("Jump")->isPressed());
}

TEST(ActionBindings, MaskReadsOnlyItsGroupAndUngroupedBindings) {
  InputFixture f;
  auto asset = InputActionAsset::load("Input/PlayerInput");
  InputAction& dash = *asset->findAction("Dash");
  dash.enable();
  // K presses Dash when no mask is set, so its silence below comes from the mask.
  asset->setBindingMask(std::string("GamePad"));
  f.key(SDL_SCANCODE_K, true);
  f.frame();
  EXPECT_FALSE(dash.isPressed());
  f.mouseButton(SDL_BUTTON_RIGHT, true); // no group: always read
  f.frame();
  EXPECT_TRUE(dash.isPressed());
}

TEST(ActionBindings, DeviceListReadsOnlyThosePads) {
  InputFixture f;
  auto asset = InputActionAsset::load("Input/PlayerInput");
  InputAction& jump = *asset->findAction("Jump");
  jump.enable();
  // Releases of a button that was not down make both pads known without pressing Jump, so the
  // first pad's id can be looked up before the real presses.
  f.padButton(SDL_CONTROLLER_BUTTON_A, false, 1);
  f.padButton(SDL_CONTROLLER_BUTTON_A, false, 2);
  f.frame();
  const InputDevice* first = f.input.findByNativeId("Gamepad", 1);
  ASSERT_TRUE(first);
  // The list takes the input system's own device ids, not SDL's instance numbers, hence the lookup
  // by native id.
  asset->setDevices(std::vector<int>{first->id()});
  f.padButton(SDL_CONTROLLER_BUTTON_A, true, 2);
  f.frame();
  EXPECT_FALSE(jump.isPressed());
  f.padButton(SDL_CONTROLLER_BUTTON_A, true, 1);
  f.frame();
  EXPECT_TRUE(jump.isPressed());
  asset->setDevices(std::nullopt);
  // Every binding once, composites as one.
  EXPECT_EQ(asset->bindings().size(), 64u);
}

} // namespace
} // namespace duskrun
