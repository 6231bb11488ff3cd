// A player's rebinds: listening for the control, conflicts, cancelling, resetting one
// device, and what is stored surviving a restart or being dropped when it no longer fits.
#include "RebindFixture.h"

#include "engine/core/Log.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>

namespace duskrun {
namespace {

using testing::PhaseLog;
using testing::RebindFixture;

class Rebind : public RebindFixture {};

// Follows one rebind from listening to storage: the new key works at once, the old one stops, a
// second collection changes too, and the stored result is applied after a restart.
TEST_F(Rebind, JumpOnLReplacesSpaceAtOnceAndAfterARestart) {
  auto other = InputActionAsset::load("Input/PlayerInput"); // a second collection, as menus keep one
  other->enable();
  std::vector<RebindStatus> seen;
  ASSERT_TRUE(rebinder().start(slot("Player/Jump", "<Keyboard>/space"),
                               [&](const InputRebinder& r) { seen.push_back(r.status()); }));
  {
    // The log refers to an action of the current asset, which restart() destroys further down, so
    // it has to end with this block.
    PhaseLog jump(action("Player/Jump"));
    down("<Keyboard>/l");
    // Checked before the release: the press alone completes the rebind.
    EXPECT_EQ(rebinder().status(), RebindStatus::Bound);
    up("<Keyboard>/l");
    EXPECT_EQ(jump.phases, "") << "the key that answers the rebind does not jump too";
  }
  // The callback also runs for the start of listening, not just for the result.
  EXPECT_EQ(seen, (std::vector<RebindStatus>{RebindStatus::Listening, RebindStatus::Bound}));

  EXPECT_TRUE(fires("Player/Jump", "<Keyboard>/l"));
  EXPECT_FALSE(fires("Player/Jump", "<Keyboard>/space"));
  // Index 1 is Jump's keyboard binding; index 0 is the gamepad one, which must keep its path, as
  // the next check shows.
  EXPECT_EQ(other->findAction("Player/Jump")->bindings()[1].path, "<Keyboard>/l") << "every live collection follows";
  EXPECT_EQ(pathOf("Player/Jump", "<Gamepad>/buttonSouth"), "<Gamepad>/buttonSouth");
  other.reset();

  restart();
  EXPECT_TRUE(fires("Player/Jump", "<Keyboard>/l"));
  EXPECT_FALSE(fires("Player/Jump", "<Keyboard>/space"));
  // The stored key is built from the document name, the action and the default path, so it stays
  // the same whatever the player picks; the value is the path now in force.
  EXPECT_EQ(Prefs::getString("inputbinding|PlayerInput|Player/Jump|<Keyboard>/space"), "<Keyboard>/l");
}

// A key already down when listening starts must not answer it, neither by being held nor by its
// release. The tap of O is the first press that begins while listening, so it is the one that gets
// bound.
TEST_F(Rebind, OnlyAPressThatStartsWhileListeningCounts) {
  down("<Keyboard>/l"); // still held from the menu press that opened the listening
  ASSERT_TRUE(rebinder().start(slot("Player/Jump", "<Keyboard>/space")));
  up("<Keyboard>/l");
  EXPECT_TRUE(rebinder().listening());
  tap("<Keyboard>/o");
  EXPECT_EQ(pathOf("Player/Jump", "<Keyboard>/space"), "<Keyboard>/o");
}

TEST_F(Rebind, ListeningHoldsEveryActionStill) {
  ASSERT_TRUE(rebinder().start(slot("Player/Jump", "<Keyboard>/space")));
  // Both logs start after the rebind does, so they cover just the time spent listening and the tap
  // that ends it. South is Jump's own gamepad button and Escape is PauseGame's key, so either
  // action would show up here if it were not held back.
  PhaseLog pause(action("UI/PauseGame"));
  PhaseLog jump(action("Player/Jump"));
  tap("<Gamepad>/buttonSouth"); // refused for a key, and not a jump either
  EXPECT_TRUE(rebinder().listening());
  tap("<Keyboard>/escape");
  EXPECT_EQ(rebinder().status(), RebindStatus::Cancelled);
  EXPECT_EQ(pause.phases, "") << "Escape cancels the rebind and does not also pause";
  EXPECT_EQ(jump.phases, "");
  EXPECT_TRUE(fires("UI/PauseGame", "<Keyboard>/escape")) << "and works again afterwards";
}

// One row of the conflict table: which binding is rebound, what is pressed, who already holds that
// control, how the player answers and where the paths end up.
struct ConflictCase {
  const char* name;
  const char* action;
  const char* slot;      // the document's path of the binding being rebound
  const char* pressed;
  std::vector<std::string> conflicts; // "Action|key" of the other holders
  const char* answer;    // "swap", "cancel" or "" when no conflict is asked
  std::map<std::string, std::string> after; // "Action|document path" -> path now
};
// A failing case names itself.
void PrintTo(const ConflictCase& c, std::ostream* out) { *out << c.name; }

class Conflicts : public RebindFixture, public ::testing::WithParamInterface<ConflictCase> {};

// The rebind is started and answered with a tap, then resolved as the row says. A control held
// within the same map waits for a decision, while one held only in another map is normally bound
// straight away.
TEST_P(Conflicts, SameMapAsksOtherMapsShare) {
  const ConflictCase& c = GetParam();
  ASSERT_TRUE(rebinder().start(slot(c.action, c.slot)));
  tap(c.pressed);
  std::vector<std::string> conflicts;
  // storageKey() names a slot by its action and its path in the document, not by the path in
  // force, so the expected strings hold whatever has been rebound.
  for (const auto& s : rebinder().conflicts()) conflicts.push_back(s.storageKey());
  EXPECT_EQ(conflicts, c.conflicts);
  if (std::string(c.answer) == "swap") {
    ASSERT_EQ(rebinder().status(), RebindStatus::Conflict);
    rebinder().swap();
    EXPECT_EQ(rebinder().status(), RebindStatus::Bound);
  } else if (std::string(c.answer) == "cancel") {
    ASSERT_EQ(rebinder().status(), RebindStatus::Conflict);
    EXPECT_EQ(pathOf(c.action, c.slot), c.slot) << "nothing changes while the player decides";
    rebinder().cancel();
    EXPECT_EQ(rebinder().status(), RebindStatus::Cancelled);
  } else {
    EXPECT_EQ(rebinder().status(), RebindStatus::Bound);
  }
  // The first bar splits the key: in "Player/Dash|<Keyboard>/k" it is at position 11, which gives
  // the action "Player/Dash" and the document path "<Keyboard>/k".
  for (const auto& [where, path] : c.after) {
    const size_t bar = where.find('|');
    EXPECT_EQ(pathOf(where.substr(0, bar), where.substr(bar + 1)), path) << where;
  }
  // The same paths are checked on a fresh start, so a swap must have stored both sides and a
  // cancelled conflict must have stored neither.
  restart();
  for (const auto& [where, path] : c.after) {
    const size_t bar = where.find('|');
    EXPECT_EQ(pathOf(where.substr(0, bar), where.substr(bar + 1)), path) << where << " after a restart";
  }
}

// A swap trades the two paths: with Space rebound to K, Jump takes K and Dash gets Space. Parts of
// a composite count as holders of their own, even against another part of the same composite.
// Pressing the slot's present key is no conflict and ends as Bound. The last argument names the
// tests after the rows, so the names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, Conflicts,
    ::testing::Values(
        ConflictCase{"SameMapSwap", "Player/Jump", "<Keyboard>/space", "<Keyboard>/k",
                     {"Player/Dash|<Keyboard>/k"}, "swap",
                     {{"Player/Jump|<Keyboard>/space", "<Keyboard>/k"}, {"Player/Dash|<Keyboard>/k", "<Keyboard>/space"}}},
        ConflictCase{"SameMapCancel", "Player/Jump", "<Keyboard>/space", "<Keyboard>/k",
                     {"Player/Dash|<Keyboard>/k"}, "cancel",
                     {{"Player/Jump|<Keyboard>/space", "<Keyboard>/space"}, {"Player/Dash|<Keyboard>/k", "<Keyboard>/k"}}},
        ConflictCase{"OtherMapShares", "Player/Jump", "<Keyboard>/space", "<Keyboard>/enter", {}, "",
                     {{"Player/Jump|<Keyboard>/space", "<Keyboard>/enter"}, {"UI/PressToStart|<Keyboard>/enter", "<Keyboard>/enter"}}},
        ConflictCase{"CompositePartSwap", "Player/Jump", "<Keyboard>/space", "<Keyboard>/w",
                     {"Player/Move|<Keyboard>/w"}, "swap",
                     {{"Player/Jump|<Keyboard>/space", "<Keyboard>/w"}, {"Player/Move|<Keyboard>/w", "<Keyboard>/space"}}},
        ConflictCase{"PartAgainstItsOwnComposite", "Player/Move", "<Keyboard>/w", "<Keyboard>/s",
                     {"Player/Move|<Keyboard>/s"}, "swap",
                     {{"Player/Move|<Keyboard>/w", "<Keyboard>/s"}, {"Player/Move|<Keyboard>/s", "<Keyboard>/w"}}},
        // The inventory opens during play, so it cannot share a key with the hero's actions.
        ConflictCase{"ActionThatRunsWithTheMap", "Player/Jump", "<Keyboard>/space", "<Keyboard>/i",
                     {"UI/OpenInventory|<Keyboard>/i"}, "cancel", {{"Player/Jump|<Keyboard>/space", "<Keyboard>/space"}}},
        ConflictCase{"GamepadSwap", "Player/Jump", "<Gamepad>/buttonSouth", "<Gamepad>/buttonEast",
                     {"Player/Dash|<Gamepad>/buttonEast"}, "swap",
                     {{"Player/Jump|<Gamepad>/buttonSouth", "<Gamepad>/buttonEast"},
                      {"Player/Dash|<Gamepad>/buttonEast", "<Gamepad>/buttonSouth"},
                      {"Player/Jump|<Keyboard>/space", "<Keyboard>/space"}}},
        ConflictCase{"ItsOwnKeyAgain", "Player/Jump", "<Keyboard>/space", "<Keyboard>/space", {}, "",
                     {{"Player/Jump|<Keyboard>/space", "<Keyboard>/space"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// One row for input that must leave the binding as it was, whether it ends the rebind or is
// refused while listening goes on.
struct UnchangedCase {
  const char* name;
  const char* action;
  const char* slot;
  // Runs once listening has started. It gets the fixture itself, so a row can tap, move an axis or
  // just let frames pass.
  std::function<void(RebindFixture&)> input;
  RebindStatus status; // Listening: refused, the rebind still waits
  const char* why = ""; // what the screen can tell the player about a refusal
};
// A failing case names itself.
void PrintTo(const UnchangedCase& c, std::ostream* out) { *out << c.name; }

class LeftUnchanged : public RebindFixture, public ::testing::WithParamInterface<UnchangedCase> {};

// After the row's input, neither the slot nor the stored overrides may have changed. A row that is
// still listening is then run past the timeout, which shows that a refused control does not keep
// the rebind open for good.
TEST_P(LeftUnchanged, CancelTimeoutAndRefusedControls) {
  const UnchangedCase& c = GetParam();
  ASSERT_TRUE(rebinder().start(slot(c.action, c.slot)));
  c.input(*this);
  EXPECT_EQ(rebinder().status(), c.status) << rebindStatusName(rebinder().status());
  EXPECT_EQ(pathOf(c.action, c.slot), c.slot);
  EXPECT_TRUE(input->bindingOverrides().overrides("PlayerInput").empty());
  // Searching for an empty string succeeds at position 0, so this line accepts any text when the
  // row gives no reason. The check below covers that case by asking for no text at all.
  EXPECT_NE(rebinder().refusedBecause().find(c.why), std::string::npos) << rebinder().refusedBecause();
  if (std::string(c.why).empty()) {
    EXPECT_EQ(rebinder().refusedBecause(), "");
  }
  if (c.status == RebindStatus::Listening) {
    // Frames last a ninetieth of a second, so the timeout in seconds times 90 is its length in
    // frames, and two more carry it over the edge. A timeout of 5 seconds would take 452 frames.
    frame(static_cast<int>(input->settings().rebindTimeout * 90) + 2);
    EXPECT_EQ(rebinder().status(), RebindStatus::TimedOut) << "and it still times out";
    EXPECT_EQ(pathOf(c.action, c.slot), c.slot);
  }
}

// Escape and the gamepad's Start cancel, even when the slot belongs to the other device. The other
// rows either run out of time or stay in Listening. The row just before the timeout stops five
// frames short, to catch a limit that comes too early. Mouse movement and a lightly touched
// trigger are ignored without a reason for the player, while a wrong kind of control gives one.
INSTANTIATE_TEST_SUITE_P(
    Table, LeftUnchanged,
    ::testing::Values(
        UnchangedCase{"Escape", "Player/Jump", "<Keyboard>/space", [](auto& f) { f.tap("<Keyboard>/escape"); },
                      RebindStatus::Cancelled},
        UnchangedCase{"GamepadStartOnAKeyboardRebind", "Player/Jump", "<Keyboard>/space",
                      [](auto& f) { f.tap("<Gamepad>/start"); }, RebindStatus::Cancelled},
        UnchangedCase{"Timeout", "Player/Jump", "<Keyboard>/space",
                      [](auto& f) { f.frame(static_cast<int>(f.input->settings().rebindTimeout * 90) + 2); },
                      RebindStatus::TimedOut},
        UnchangedCase{"JustBeforeTheTimeout", "Player/Jump", "<Keyboard>/space",
                      [](auto& f) { f.frame(static_cast<int>(f.input->settings().rebindTimeout * 90) - 5); },
                      RebindStatus::Listening},
        UnchangedCase{"GamepadButtonForAKey", "Player/Jump", "<Keyboard>/space",
                      [](auto& f) { f.tap("<Gamepad>/buttonNorth"); }, RebindStatus::Listening, "keyboard and mouse"},
        UnchangedCase{"KeyForAGamepadButton", "Player/Jump", "<Gamepad>/buttonSouth",
                      [](auto& f) { f.tap("<Keyboard>/l"); }, RebindStatus::Listening, "gamepad"},
        UnchangedCase{"MouseMovement", "Player/Jump", "<Keyboard>/space",
                      [](auto& f) {
                        // Each call runs its own frame, so position, movement and scroll are
                        // offered one after another, and none may bind or leave a refusal text.
                        f.axis("<Mouse>/position", {300, 200});
                        f.axis("<Mouse>/delta", {40, 0});
                        f.axis("<Mouse>/scroll", {0, 1});
                      },
                      RebindStatus::Listening},
        UnchangedCase{"StickDrift", "Player/Move", "<Gamepad>/leftStick",
                      [](auto& f) { f.axis("<Gamepad>/rightStick", {0.3f, 0.2f}); }, RebindStatus::Listening,
                      "threshold"},
        UnchangedCase{"StickForAButton", "Player/Jump", "<Gamepad>/buttonSouth",
                      [](auto& f) { f.axis("<Gamepad>/rightStick", {1.0f, 0.0f}); }, RebindStatus::Listening,
                      "takes a button"},
        UnchangedCase{"ButtonForAStick", "Player/Move", "<Gamepad>/leftStick",
                      [](auto& f) { f.tap("<Gamepad>/buttonSouth"); }, RebindStatus::Listening, "takes a stick"},
        UnchangedCase{"TriggerBarelyTouched", "Player/S1", "<Gamepad>/rightShoulder",
                      [](auto& f) { f.axis("<Gamepad>/leftTrigger", {0.3f, 0.0f}); }, RebindStatus::Listening},
        UnchangedCase{"FullScreenKey", "Player/Jump", "<Keyboard>/space", [](auto& f) { f.tap("<Keyboard>/f11"); },
                      RebindStatus::Listening, "kept for the game"},
        UnchangedCase{"GuideButton", "Player/Jump", "<Gamepad>/buttonSouth", [](auto& f) { f.tap("<Gamepad>/home"); },
                      RebindStatus::Listening, "kept for the game"}),
    [](const auto& info) { return std::string(info.param.name); });

// A slot that takes a stick accepts another stick or the d-pad. The first half swaps the two
// sticks and the second moves Move on to the d-pad.
TEST_F(Rebind, StickAndDpadRebindAStickBinding) {
  ASSERT_TRUE(rebinder().start(slot("Player/RighAngle", "<Gamepad>/rightStick")));
  // A push of 0.8 is enough to answer, unlike the drift of 0.3 and 0.2 in the table above, which
  // has a length of about 0.36.
  axis("<Gamepad>/leftStick", {0.0f, 0.8f});
  ASSERT_EQ(rebinder().status(), RebindStatus::Conflict) << "the left stick moves the hero";
  rebinder().swap();
  EXPECT_EQ(pathOf("Player/RighAngle", "<Gamepad>/rightStick"), "<Gamepad>/leftStick");
  EXPECT_EQ(pathOf("Player/Move", "<Gamepad>/leftStick"), "<Gamepad>/rightStick");
  // Centres the stick again, so that the next rebind does not begin with it still pushed over.
  axis("<Gamepad>/leftStick", {0.0f, 0.0f});

  // Move reads the right stick after the swap, but its slot is still looked up by the left stick,
  // the path the document gives it.
  ASSERT_TRUE(rebinder().start(slot("Player/Move", "<Gamepad>/leftStick")));
  tap("<Gamepad>/dpad/left");
  EXPECT_EQ(rebinder().status(), RebindStatus::Bound) << "the UI's d-pad is in another map";
  // Pressing one direction binds the d-pad as a whole, because the slot needs two axes.
  EXPECT_EQ(pathOf("Player/Move", "<Gamepad>/leftStick"), "<Gamepad>/dpad");
}

TEST_F(Rebind, CompositeIsBoundPartByPart) {
  InputBindingSlot wasd = slot("Player/Move", "<Keyboard>/w");
  // A part of -1 stands for the whole composite, so the rebinder asks for the parts one after
  // another instead of only for "up".
  wasd.part = -1;
  std::vector<std::string> seen;
  ASSERT_TRUE(rebinder().start(wasd, [&](const InputRebinder& r) {
    // The slot reported by the rebinder names the part it is busy with, not the -1 it was started
    // with, so the index into the parts is valid here.
    const auto& b = r.slot().action->bindings()[r.slot().binding];
    seen.push_back(std::string(rebindStatusName(r.status())) + " " + b.parts[r.slot().part].part);
  }));
  // None of these four keys is used by the Player map, so no conflict interrupts the run. They
  // answer up, down, left and right in that order.
  for (const char* key : {"<Keyboard>/o", "<Keyboard>/l", "<Keyboard>/u", "<Keyboard>/p"}) tap(key);
  EXPECT_EQ(seen, (std::vector<std::string>{"Listening up", "Bound up", "Listening down", "Bound down", "Listening left",
                                            "Bound left", "Listening right", "Bound right"}));
  EXPECT_FALSE(rebinder().listening());
  axis("<Keyboard>/u", {1, 0});
  // U was the third answer and so became "left", which reads as -1 on x.
  EXPECT_EQ(action("Player/Move").readValue(), (Vec2{-1, 0}));
  axis("<Keyboard>/u", {0, 0});

  // A cancel half way keeps the parts already bound.
  ASSERT_TRUE(rebinder().start(wasd));
  tap("<Keyboard>/w");
  // W has just answered "up", so Escape arrives while the rebinder waits for "down". Up therefore
  // goes back to W, and down keeps the L from the first round.
  tap("<Keyboard>/escape");
  EXPECT_EQ(rebinder().status(), RebindStatus::Cancelled);
  EXPECT_EQ(pathOf("Player/Move", "<Keyboard>/w"), "<Keyboard>/w");
  EXPECT_EQ(pathOf("Player/Move", "<Keyboard>/s"), "<Keyboard>/l");
}

// Resetting by device clears the overrides of that kind only, both at once and in what is stored.
// bind() sets them up here directly, without any listening.
TEST_F(Rebind, ResetOneDeviceKeepsTheOther) {
  auto& overrides = input->bindingOverrides();
  ASSERT_TRUE(overrides.bind(slot("Player/Jump", "<Keyboard>/space"), "<Keyboard>/l"));
  ASSERT_TRUE(overrides.bind(slot("Player/Dash", "<Mouse>/rightButton"), "<Mouse>/middleButton"));
  ASSERT_TRUE(overrides.bind(slot("Player/Jump", "<Gamepad>/buttonSouth"), "<Gamepad>/leftStickPress"));
  overrides.resetToDefaults("PlayerInput", InputDeviceKind::KeyboardMouse);
  EXPECT_EQ(pathOf("Player/Jump", "<Keyboard>/space"), "<Keyboard>/space");
  EXPECT_EQ(pathOf("Player/Dash", "<Mouse>/rightButton"), "<Mouse>/rightButton") << "the mouse goes with the keyboard";
  EXPECT_EQ(pathOf("Player/Jump", "<Gamepad>/buttonSouth"), "<Gamepad>/leftStickPress");
  restart();
  EXPECT_EQ(pathOf("Player/Jump", "<Keyboard>/space"), "<Keyboard>/space");
  EXPECT_EQ(pathOf("Player/Jump", "<Gamepad>/buttonSouth"), "<Gamepad>/leftStickPress");
  // Asked for again, because restart() replaced the input system that the earlier reference was
  // taken from.
  input->bindingOverrides().resetToDefaults("PlayerInput", InputDeviceKind::Gamepad);
  EXPECT_EQ(pathOf("Player/Jump", "<Gamepad>/buttonSouth"), "<Gamepad>/buttonSouth");
  // With the last rebind gone, the key that holds the list is removed as well, not left behind as
  // an empty list.
  EXPECT_FALSE(Prefs::hasKey("inputbindings|PlayerInput")) << "nothing left to list";
}

// Fills the preferences with one good rebind and many that no longer fit, then starts on them. Bad
// entries must be logged and deleted one by one, without stopping the good ones from being
// applied.
TEST_F(Rebind, StaleAndMalformedEntriesAreDroppedAndTheRestApplied) {
  // The input system is taken down first, so that the entries are read by a fresh start and not
  // changed under a running one.
  stop();
  const std::string p = "inputbinding|PlayerInput|";
  const std::map<std::string, std::string> good = {{"Player/Jump|<Keyboard>/space", "<Keyboard>/l"}};
  const std::map<std::string, std::string> bad = {
      {"Player/Fly|<Keyboard>/space", "<Keyboard>/o"},        // the action is gone
      {"Player/Jump|<Keyboard>/enter", "<Keyboard>/o"},       // Jump has no such binding
      {"Player/Dash|<Keyboard>/k", "not a control"},          //
      {"Player/Atk|<Keyboard>/j", "<Gamepad>/buttonSouth"},   // another kind of device
      {"Player/S1|<Keyboard>/e", "<Keyboard>/nosuchkey"},     //
      {"Player/Move|<Gamepad>/leftStick", "<Gamepad>/start"}, // a button where a stick goes
      {"Player/S3|<Keyboard>/t", "<Mouse>/position"},         //
      {"no bar at all", "<Keyboard>/o"},
  };
  nlohmann::json list = nlohmann::json::array();
  // Good and bad entries are both stored and listed, so being dropped depends on the content
  // alone.
  for (const auto* entries : {&good, &bad})
    for (const auto& [key, path] : *entries) {
      Prefs::setString(p + key, path);
      list.push_back(key);
    }
  Prefs::setInt(p + "Player/S2|<Keyboard>/r", 7); // not even a string
  list.push_back("Player/S2|<Keyboard>/r");
  list.push_back("Player/S4|<Keyboard>/y"); // listed, never stored
  Prefs::setString("inputbindings|PlayerInput", list.dump());
  Prefs::setString(p + "Player/Map|<Keyboard>/m", "<Keyboard>/n"); // stored, missing from the list
  // Reads the preferences back from the files, so start() meets them as a new run would.
  Prefs::reload();

  LogCapture log;
  start();
  EXPECT_EQ(pathOf("Player/Jump", "<Keyboard>/space"), "<Keyboard>/l");
  EXPECT_EQ(pathOf("Player/Map", "<Keyboard>/m"), "<Keyboard>/n");
  // Ten keys in total: the eight bad ones, the number stored where a path belongs, and the one
  // that is listed without a value.
  std::vector<std::string> dropped = {"Player/S2|<Keyboard>/r", "Player/S4|<Keyboard>/y"};
  for (const auto& [key, path] : bad) dropped.push_back(key);
  for (const std::string& key : dropped) {
    EXPECT_TRUE(log.contains("dropped the PlayerInput rebind \"" + key + "\"")) << key << "\n" << log.text();
    EXPECT_FALSE(Prefs::hasKey(p + key)) << key;
  }
  // Where a rebind was dropped, the binding falls back to the document's path.
  EXPECT_EQ(pathOf("Player/Dash", "<Keyboard>/k"), "<Keyboard>/k");
  EXPECT_EQ(pathOf("Player/Move", "<Gamepad>/leftStick"), "<Gamepad>/leftStick");
  // The list is written anew from what was applied: the dropped keys are gone, and Map, which was
  // stored but not listed, has been added.
  EXPECT_EQ(nlohmann::json::parse(Prefs::getString("inputbindings|PlayerInput")),
            nlohmann::json::array({"Player/Jump|<Keyboard>/space", "Player/Map|<Keyboard>/m"}));

  log.clear();
  restart();
  EXPECT_FALSE(log.contains("dropped")) << "said once, then gone: " << log.text();
  EXPECT_EQ(pathOf("Player/Jump", "<Keyboard>/space"), "<Keyboard>/l");
}

// The list is only an index. When its text cannot be parsed, the rebinds are found by their own
// stored keys, applied, and written back as a proper list.
TEST_F(Rebind, AnUnreadableListStillFindsTheRebinds) {
  stop();
  Prefs::setString("inputbinding|PlayerInput|Player/Jump|<Keyboard>/space", "<Keyboard>/l");
  Prefs::setString("inputbindings|PlayerInput", "{broken");
  Prefs::reload();
  LogCapture log;
  start();
  EXPECT_TRUE(log.contains("unreadable")) << log.text();
  EXPECT_EQ(pathOf("Player/Jump", "<Keyboard>/space"), "<Keyboard>/l");
  EXPECT_EQ(Prefs::getString("inputbindings|PlayerInput"), "[\"Player/Jump|<Keyboard>/space\"]");
}

// A binding with an id keeps its rebind when an update moves its default; one
// without is known by its default path, so the rebind goes with the old default.
TEST_F(Rebind, IdsOutliveAChangedDefaultPathsDoNot) {
  // Builds the same document with other default keys, as an update would bring. Only Jump's
  // binding has an id; Dash's can be recognised only by its path.
  auto document = [](const std::string& jumpDefault, const std::string& dashDefault) {
    return nlohmann::json::parse(R"({"name": "Keyed", "maps": [{"name": "Player", "actions": [
        {"name": "Jump", "bindings": [{"id": "jump-key", "path": ")" + jumpDefault + R"(", "groups": "Keyboard"}]},
        {"name": "Dash", "bindings": [{"path": ")" + dashDefault + R"(", "groups": "Keyboard"}]}]}]})");
  };
  auto first = InputActionAsset::fromJson(document("<Keyboard>/space", "<Keyboard>/k"), "Keyed.json");
  input->bindingOverrides().applyTo(*first);
  // The slot is given as action, binding index and part, where -1 means that the binding is not a
  // part of a composite.
  ASSERT_TRUE(input->bindingOverrides().bind({first->findAction("Player/Jump"), 0, -1}, "<Keyboard>/l"));
  ASSERT_TRUE(input->bindingOverrides().bind({first->findAction("Player/Dash"), 0, -1}, "<Keyboard>/o"));
  first.reset();

  restart();
  // Capturing starts after the restart, so the message checked below comes from applying the
  // rebinds to the updated document.
  LogCapture log;
  auto updated = InputActionAsset::fromJson(document("<Keyboard>/u", "<Keyboard>/h"), "Keyed.json");
  input->bindingOverrides().applyTo(*updated);
  // Jump is found by "jump-key", so L stays although the default moved from Space to U. Dash was
  // stored under K, which the new document no longer has, so it takes the new default H.
  EXPECT_EQ(updated->findAction("Player/Jump")->bindings()[0].path, "<Keyboard>/l");
  EXPECT_EQ(updated->findAction("Player/Dash")->bindings()[0].path, "<Keyboard>/h");
  EXPECT_TRUE(log.contains("dropped the Keyed rebind \"Player/Dash|<Keyboard>/k\"")) << log.text();
}

TEST_F(Rebind, PromptsShowTheBoundControlByDevice) {
  struct Case {
    const char* action;
    InputDeviceKind kind;
    std::vector<std::string> names;
  };
  const auto km = InputDeviceKind::KeyboardMouse;
  const auto pad = InputDeviceKind::Gamepad;
  // Dash has two controls for keyboard and mouse, so it gives two names, in the order of the
  // document. A composite gives one name for each part, with the part in front.
  const Case cases[] = {{"Player/Jump", km, {"Space"}},       {"Player/Jump", pad, {"South"}},
                        {"Player/Dash", km, {"Right Click", "K"}}, {"Player/Atk", pad, {"West"}},
                        {"Player/Map", pad, {"North"}},       {"Player/Interact", pad, {"D-Pad Down"}},
                        {"Player/Move", km, {"up W", "down S", "left A", "right D"}}};
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (const BoundControl& b : input->boundControls(action(c.action), c.kind))
      names.push_back(b.part.empty() ? b.name : b.part + " " + b.name);
    EXPECT_EQ(names, c.names) << c.action;
  }
  // The prompt must follow the rebind: "Space" becomes "L", still as a single entry.
  ASSERT_TRUE(input->bindingOverrides().bind(slot("Player/Jump", "<Keyboard>/space"), "<Keyboard>/l"));
  ASSERT_EQ(input->boundControls(action("Player/Jump"), km).size(), 1u);
  EXPECT_EQ(input->boundControls(action("Player/Jump"), km)[0].name, "L");
  EXPECT_EQ(input->boundControls(action("Player/Jump"), km)[0].path, "<Keyboard>/l");

  // No input has been sent so far in this test, so this is the starting value. After that the
  // device used last decides, and one tap is enough to switch.
  EXPECT_EQ(input->activeDeviceKind(), km);
  tap("<Gamepad>/buttonEast");
  EXPECT_EQ(input->activeDeviceKind(), pad);
  tap("<Keyboard>/o");
  EXPECT_EQ(input->activeDeviceKind(), km);
}

// Requests that cannot be met return false and change nothing.
TEST_F(Rebind, NoRebindForBindingsNoPlayerOwns) {
  // The pen is neither keyboard and mouse nor gamepad, so its slot cannot be rebound. The next
  // line passes binding index 7, while Jump has only two bindings.
  EXPECT_FALSE(rebinder().start(slot("UI/Click", "<Pen>/tip")));
  EXPECT_FALSE(rebinder().start({&action("Player/Jump"), 7, -1}));
  // A refused start leaves the rebinder idle, not cancelled.
  EXPECT_EQ(rebinder().status(), RebindStatus::Idle);
  // The device kind is checked by bind() too, so a direct call cannot put a gamepad button on a
  // key's slot.
  EXPECT_FALSE(input->bindingOverrides().bind(slot("Player/Jump", "<Keyboard>/space"), "<Gamepad>/buttonNorth"));
  EXPECT_EQ(pathOf("Player/Jump", "<Keyboard>/space"), "<Keyboard>/space");
}

} // namespace
} // namespace duskrun
