/*
 * Checks what the input system keeps about its devices: the control scheme in use, the finger
 * slots, the UI submit action, scripted input and the list of pads. Tests send events through the
 * fixture, run a frame and then read the state or the log filled by their handlers. Every test or
 * case starts from a fresh InputFixture, so slots, schemes and held controls do not carry over.
 * Within a test they do, which is why several steps release a control and run a frame before the
 * next press.
 */
#include "InputFixture.h"

#include "engine/core/Log.h"
#include "engine/input/InputActionAsset.h"

#include <gtest/gtest.h>

namespace duskrun {
namespace {

using testing::InputFixture;
using testing::PhaseLog;

TEST(ControlScheme, FollowsTheLastUsedDevice) {
  InputFixture f;
  auto asset = InputActionAsset::load("Input/PlayerInput");
  std::vector<std::string> changes;
  const EventConnection changed = f.input.controlSchemeChanged.add([&](const std::string& s) { changes.push_back(s); });
  // No scheme is set until a device has been used.
  EXPECT_EQ(f.input.currentControlScheme(), "");
  f.key(SDL_SCANCODE_J, true);
  f.frame();
  EXPECT_EQ(f.input.currentControlScheme(), "Keyboard");
  f.padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.05f); // stick noise inside the deadzone is no use
  f.frame();
  EXPECT_EQ(f.input.currentControlScheme(), "Keyboard");
  f.padButton(SDL_CONTROLLER_BUTTON_B, true);
  f.frame();
  EXPECT_EQ(f.input.currentControlScheme(), "GamePad");
  f.padButton(SDL_CONTROLLER_BUTTON_B, false); // letting go is not using
  f.key(SDL_SCANCODE_J, false);
  f.frame();
  EXPECT_EQ(f.input.currentControlScheme(), "GamePad");
  // A fresh press, not the end of an old one, brings the keyboard back.
  f.key(SDL_SCANCODE_A, true);
  f.frame();
  // The event is raised for changes alone: the stick noise and the releases add no entries.
  EXPECT_EQ(changes, (std::vector<std::string>{"Keyboard", "GamePad", "Keyboard"}));
}

TEST(Fingers, TwoFingersDownAndUpInEitherOrder) {
  struct Case {
    const char* name;
    SDL_FingerID firstUp;
  };
  // Both orders run the same steps. Only the slot that falls free differs, and with it the log.
  for (const Case c : {Case{"first lifted first", 1}, Case{"second lifted first", 2}}) {
    InputFixture f;
    f.input.touch().enableTracking();
    std::string log;
    const EventConnection downs = f.input.touch().fingerDown.add([&](const Finger& fg) { log += "D" + std::to_string(fg.index); });
    const EventConnection ups = f.input.touch().fingerUp.add([&](const Finger& fg) { log += "U" + std::to_string(fg.index); });
    f.finger(SDL_FINGERDOWN, 1, 0.25f, 0.75f);
    f.finger(SDL_FINGERDOWN, 2, 0.75f, 0.25f);
    f.frame();
    ASSERT_EQ(f.input.touch().activeFingers().size(), 2u) << c.name;
    // SDL counts from the top-left in 0..1; fingers are pixels from the lower-left.
    const Finger* first = f.input.touch().findBySource(1);
    // On the 1280 by 720 screen x is 0.25 * 1280 = 320. SDL's y runs down from the top, so 0.75
    // becomes (1 - 0.75) * 720 = 180.
    EXPECT_FLOAT_EQ(first->screenPosition.x, 320.0f);
    EXPECT_FLOAT_EQ(first->screenPosition.y, 180.0f);
    const SDL_FingerID second = c.firstUp == 1 ? 2 : 1;
    f.finger(SDL_FINGERUP, c.firstUp, 0.5f, 0.5f);
    f.frame();
    ASSERT_EQ(f.input.touch().activeFingers().size(), 1u) << c.name;
    EXPECT_EQ(f.input.touch().activeFingers()[0]->sourceId, second);
    // A new finger takes the freed slot; the one still down keeps its own.
    f.finger(SDL_FINGERDOWN, 3, 0.1f, 0.1f);
    f.frame();
    // Lifting the first finger frees slot 0, lifting the second frees slot 1. The index is a
    // reusable slot, so sourceId is what tells fingers apart over time.
    EXPECT_EQ(f.input.touch().findBySource(3)->index, c.firstUp == 1 ? 0 : 1) << c.name;
    f.finger(SDL_FINGERUP, second, 0.5f, 0.5f);
    f.finger(SDL_FINGERUP, 3, 0.5f, 0.5f);
    f.frame();
    EXPECT_TRUE(f.input.touch().activeFingers().empty());
    // With the first lifted first: D0 D1 for two fingers down, U0 for the lift, D0 for the third
    // finger in the freed slot, then U1 for the second and U0 for the third.
    const std::string expected = c.firstUp == 1 ? "D0D1U0D0U1U0" : "D0D1U1D1U0U1";
    EXPECT_EQ(log, expected) << c.name;
  }
}

TEST(Fingers, CallbacksOnlyWhileTrackingAndMouseStandsInForOne) {
  InputFixture f;
  int downs = 0;
  const EventConnection counted = f.input.touch().fingerDown.add([&](const Finger&) { ++downs; });
  f.finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
  f.frame();
  EXPECT_EQ(downs, 0);
  f.input.touch().enableTracking();
  // Tracking is counted per user: two enables and one disable leave one, so the callbacks go on.
  // Each enable needs its own disable.
  f.input.touch().enableTracking();
  f.input.touch().disableTracking(); // one user left: still on
  f.mouseButton(SDL_BUTTON_LEFT, true, 100, 700);
  f.frame();
  EXPECT_EQ(downs, 1);
  const Finger* mouse = f.input.touch().findBySource(TouchInput::kMouseFinger);
  ASSERT_TRUE(mouse);
  // Mouse y also counts from the top, so 700 becomes 720 - 700 = 20.
  EXPECT_EQ(mouse->screenPosition, (Vec2{100.0f, 20.0f}));
  // The settings are changed in a copy and take effect through setSettings. With the mouse no
  // longer standing in, the second press leaves the count at 1.
  auto settings = f.input.settings();
  settings.mouseAsFinger = false;
  f.input.setSettings(settings);
  f.mouseButton(SDL_BUTTON_LEFT, false, 100, 700);
  f.mouseButton(SDL_BUTTON_LEFT, true, 100, 700);
  f.frame();
  EXPECT_EQ(downs, 1);
}

TEST(UIModule, SubmitCanBeTakenAwayAndGivenBack) {
  InputFixture f;
  UIInputModule& ui = f.input.uiModule();
  ASSERT_TRUE(ui.submit());
  InputAction* original = ui.submit();
  // The module's submit action is fetched anew and checked for null on each call, because the test
  // swaps it and takes it away.
  auto submitted = [&] { return ui.submit() && ui.submit()->wasPerformedThisFrame(); };
  f.key(SDL_SCANCODE_RETURN, true);
  f.frame();
  EXPECT_TRUE(submitted());
  f.key(SDL_SCANCODE_RETURN, false);
  // From here the module has no submit action, so the pad's A, which submits at the end of the
  // test, must have no effect.
  ui.setSubmit(nullptr);
  f.frame();
  f.padButton(SDL_CONTROLLER_BUTTON_A, true);
  f.frame();
  EXPECT_FALSE(submitted());
  EXPECT_EQ(ui.submit(), nullptr);
  // The button goes up before submit is given back, so the last press is a new one and not a
  // button held over.
  f.padButton(SDL_CONTROLLER_BUTTON_A, false);
  f.frame();
  ui.setSubmit(ui.defaultSubmit());
  EXPECT_EQ(ui.submit(), original);
  f.padButton(SDL_CONTROLLER_BUTTON_A, true);
  f.frame();
  EXPECT_TRUE(submitted());
}

TEST(UIModule, SubmitFromACollectionThatIsGoneReadsAsNone) {
  InputFixture f;
  UIInputModule& ui = f.input.uiModule();
  auto menu = InputActionAsset::load("Input/PlayerInput");
  InputAction* start = menu->findAction("UI/PressToStart");
  // Handing an action to the module also enables it, although its collection was not enabled by
  // the test.
  ui.setSubmit(start);
  EXPECT_TRUE(start->enabled());
  EXPECT_EQ(ui.submit(), start);
  // This destroys the action, so start dangles from here on and must not be used. The module has
  // to notice by itself and answer null.
  menu.reset();
  EXPECT_EQ(ui.submit(), nullptr);
  // A frame with Return pressed shows that the module can run on after its action has gone.
  f.key(SDL_SCANCODE_RETURN, true);
  f.frame();
  ui.setSubmit(ui.defaultSubmit());
  EXPECT_TRUE(ui.submit());
}

TEST(ScriptedInput, PressesActionsByNameAndControlsByPath) {
  InputFixture f;
  auto asset = InputActionAsset::load("Input/PlayerInput");
  asset->enable();
  PhaseLog jump(*asset->findAction("Jump"));
  PhaseLog move(*asset->findAction("Move"));
  // An action is named alone or with its map. Both go through a virtual control of that name, so
  // no real key or pad is involved.
  f.input.apply({{ScriptedInput::Kind::Press, "Jump", {}, 0}, {ScriptedInput::Kind::Axis, "Player/Move", {1, 0}, 0}});
  f.frame();
  EXPECT_EQ(jump.phases, "SP");
  EXPECT_EQ(jump.controls[0], "<Virtual>/Jump");
  EXPECT_EQ(move.phases, "SP");
  EXPECT_EQ(asset->findAction("Move")->readValue(), (Vec2{1, 0}));
  // A scripted axis holds its value until it is set again, so Move ends by being set to zero.
  f.input.apply({{ScriptedInput::Kind::Release, "Jump", {}, 0}, {ScriptedInput::Kind::Axis, "Player/Move", {0, 0}, 0}});
  f.frame();
  EXPECT_EQ(jump.phases, "SPC");
  EXPECT_EQ(move.phases, "SPC");
  // A control path presses that control on a scripted pad, which also switches scheme.
  f.input.apply({{ScriptedInput::Kind::Press, "<Gamepad>/buttonWest", {}, 0}});
  f.frame();
  EXPECT_TRUE(asset->findAction("Atk")->isPressed());
  EXPECT_EQ(f.input.currentControlScheme(), "GamePad");
}

TEST(ScriptedInput, FingersScaleFromTheReferenceResolution) {
  InputFixture f;
  f.input.setScreenSize({2560, 1440});
  f.input.touch().enableTracking();
  f.input.apply({{ScriptedInput::Kind::FingerDown, "", {640, 180}, 4}});
  f.frame();
  const Finger* finger = f.input.touch().findBySource(4);
  ASSERT_TRUE(finger);
  // The screen is twice the reference size each way: 640 * 2 = 1280 and 180 * 2 = 360. Scripted y
  // already counts from the bottom, as a flip would give (720 - 180) * 2 = 1080.
  EXPECT_EQ(finger->screenPosition, (Vec2{1280, 360}));
  f.input.apply({{ScriptedInput::Kind::FingerUp, "", {}, 4}});
  f.frame();
  EXPECT_FALSE(f.input.touch().findBySource(4));
}

TEST(Gamepads, HotPlugKeepsTheSlotsOfTheJoystickNames) {
  InputFixture f;
  auto asset = InputActionAsset::load("Input/PlayerInput");
  InputAction& jump = *asset->findAction("Jump");
  jump.enable();
  PhaseLog log(jump);
  EXPECT_FALSE(f.input.gamepadConnected());
  f.input.apply({{ScriptedInput::Kind::Connect, "Gamepad", {}, 0}});
  f.frame();
  EXPECT_TRUE(f.input.gamepadConnected());
  EXPECT_EQ(f.input.joystickNames(), (std::vector<std::string>{"Scripted Gamepad"}));
  f.input.apply({{ScriptedInput::Kind::Press, "<Gamepad>/buttonSouth", {}, 0}});
  f.frame();
  // Unplugging a pad mid-press ends the press.
  f.input.apply({{ScriptedInput::Kind::Disconnect, "Gamepad", {}, 0}});
  f.frame();
  EXPECT_EQ(log.phases, "SPC");
  EXPECT_FALSE(f.input.gamepadConnected());
  // An unplugged pad leaves an empty name instead of shortening the list, so the other slots keep
  // their index. The pad connected next fills the hole, and the list stays at one entry.
  EXPECT_EQ(f.input.joystickNames(), (std::vector<std::string>{""}));
  f.input.apply({{ScriptedInput::Kind::Connect, "Gamepad", {}, 0}});
  f.frame();
  EXPECT_EQ(f.input.joystickNames(), (std::vector<std::string>{"Scripted Gamepad"}));
}

TEST(Gamepads, SdlControllerEventsMakeAPadPerInstance) {
  InputFixture f;
  auto asset = InputActionAsset::load("Input/PlayerInput");
  InputAction& jump = *asset->findAction("Jump");
  jump.enable();
  // Two pads press the same button and one lets go, all within one frame. The action must look at
  // both pads, not at the last event.
  f.padButton(SDL_CONTROLLER_BUTTON_A, true, 3);
  f.padButton(SDL_CONTROLLER_BUTTON_A, true, 4);
  f.padButton(SDL_CONTROLLER_BUTTON_A, false, 3);
  f.frame();
  // Pad 4 still holds it.
  EXPECT_TRUE(jump.isPressed());
  EXPECT_EQ(f.input.joystickNames().size(), 2u);
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  // For a removal SDL puts the instance id here, the same number the button events carried.
  removed.cdevice.which = 4;
  f.input.platformEvent(&removed);
  f.frame();
  EXPECT_FALSE(jump.isPressed());
  // Pads take slots in the order they appear, 3 and then 4, so removing pad 4 blanks the second
  // name.
  EXPECT_EQ(f.input.joystickNames(), (std::vector<std::string>{"Gamepad", ""}));
}

} // namespace
} // namespace duskrun
