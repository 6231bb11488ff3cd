/*
 * Compares the shipped input document with two tables written out by hand, and checks how the
 * loader treats broken documents. describe() flattens an action's bindings into strings of the
 * same form as the tables, and expectMap() walks a loaded map and its table side by side, so both
 * content and order count. The later tests feed in JSON with known faults, check which entries are
 * reported and which survive, and then look up actions by name and by control path.
 */
#include "InputFixture.h"

#include "engine/core/Log.h"
#include "engine/input/InputActionAsset.h"

#include <gtest/gtest.h>

namespace duskrun {
namespace {

using testing::TestContentRoot;

// The game's input-actions document, action by action, as the design gives it.
// Bindings: "path|group"; a composite is "WASD:Dpad" followed by its parts as
// "part=path|group".
struct ExpectedAction {
  const char* name;
  const char* type;
  const char* controlType;
  bool initialStateCheck;
  std::vector<std::string> bindings;
};

// Rows must stand in the document's order, because expectMap() pairs them by index. Nothing after
// the bar means the binding belongs to no group: "<Mouse>/rightButton|" must load with an empty
// group list.
const std::vector<ExpectedAction> kPlayer = {
    {"Move", "Value", "Vector2", true,
     {"<Gamepad>/leftStick|GamePad", "WASD:Dpad", "up=<Keyboard>/w|", "down=<Keyboard>/s|", "left=<Keyboard>/a|",
      "right=<Keyboard>/d|"}},
    {"Jump", "Button", "Button", false, {"<Gamepad>/buttonSouth|GamePad", "<Keyboard>/space|Keyboard"}},
    {"Dash", "Button", "Button", false, {"<Gamepad>/buttonEast|GamePad", "<Mouse>/rightButton|", "<Keyboard>/k|Keyboard"}},
    {"Atk", "Button", "Button", false, {"<Gamepad>/buttonWest|GamePad", "<Mouse>/leftButton|", "<Keyboard>/j|Keyboard"}},
    {"S1", "Button", "Button", false, {"<Gamepad>/rightShoulder|GamePad", "<Keyboard>/e|Keyboard"}},
    {"S2", "Button", "Button", false, {"<Gamepad>/leftShoulder|GamePad", "<Keyboard>/r|Keyboard"}},
    {"S3", "Button", "Button", false, {"<Gamepad>/rightTrigger|GamePad", "<Keyboard>/t|Keyboard"}},
    {"S4", "Button", "Button", false, {"<Gamepad>/leftTrigger|", "<Keyboard>/y|Keyboard"}},
    {"Interact", "Button", "Button", false,
     {"<Gamepad>/dpad/down|GamePad", "<Keyboard>/downArrow|Keyboard", "<Keyboard>/f|Keyboard"}},
    {"UseSuppL", "Button", "Button", false,
     {"<Gamepad>/dpad/left|GamePad", "<Keyboard>/x|Keyboard", "<Keyboard>/leftArrow|"}},
    {"UseSuppR", "Button", "Button", false,
     {"<Gamepad>/dpad/right|GamePad", "<Keyboard>/c|Keyboard", "<Keyboard>/rightArrow|"}},
    {"RighAngle", "Value", "Vector2", true, {"<Gamepad>/rightStick|GamePad"}},
    {"Map", "Button", "Button", false, {"<Gamepad>/buttonNorth|GamePad", "<Keyboard>/m|Keyboard"}},
};

// An empty list demands an action without bindings. The two composites under Navigate have no part
// lines after them, so they must load with no parts; a part in the document would add a string and
// fail the comparison.
const std::vector<ExpectedAction> kUI = {
    {"Navigate", "PassThrough", "Vector2", false, {"<Gamepad>/dpad|", "Joystick:2DVector", "Keyboard:2DVector"}},
    {"Submit", "Button", "Button", false, {}},
    {"Cancel", "Button", "Button", false, {}},
    {"Point", "PassThrough", "Vector2", true, {}},
    {"Click", "PassThrough", "Button", true, {"<Mouse>/leftButton|", "<Pen>/tip|"}},
    {"ScrollWheel", "PassThrough", "Vector2", false, {"<Mouse>/scroll|"}},
    {"MiddleClick", "PassThrough", "Button", false, {"<Mouse>/middleButton|"}},
    {"RightClick", "PassThrough", "Button", false, {"<Mouse>/rightButton|"}},
    {"TrackedDevicePosition", "PassThrough", "Vector3", false, {}},
    {"TrackedDeviceOrientation", "PassThrough", "Quaternion", false, {}},
    {"OpenSetting", "Button", "Button", false, {"<Gamepad>/buttonEast|GamePad", "<Keyboard>/escape|Keyboard"}},
    {"PressToStart", "Button", "Button", false, {"<Gamepad>/buttonSouth|GamePad", "<Keyboard>/enter|Keyboard"}},
    {"SelectedStage", "Button", "Button", false, {"<Gamepad>/buttonSouth|GamePad", "<Keyboard>/enter|Keyboard"}},
    {"SelectedUpgrade", "Button", "Button", false, {"<Gamepad>/buttonWest|GamePad", "<Keyboard>/f|Keyboard"}},
    {"NextHeroes", "Button", "Button", false, {"<Gamepad>/rightShoulder|GamePad", "<Keyboard>/d|Keyboard"}},
    {"PreviousHeroes", "Button", "Button", false, {"<Gamepad>/leftShoulder|GamePad", "<Keyboard>/a|Keyboard"}},
    {"ChooseHeroes", "Button", "Button", false, {"<Gamepad>/buttonNorth|GamePad"}},
    {"ScrollDown", "Button", "Button", false, {"<Gamepad>/dpad/down|GamePad", "<Keyboard>/downArrow|Keyboard"}},
    {"ScrollUp", "Button", "Button", false, {"<Gamepad>/dpad/up|GamePad", "<Keyboard>/upArrow|Keyboard"}},
    {"RightInfor", "Button", "Button", false, {"<Gamepad>/dpad/right|GamePad", "<Keyboard>/rightArrow|Keyboard"}},
    {"LeftInfor", "Button", "Button", false, {"<Gamepad>/dpad/left|GamePad", "<Keyboard>/leftArrow|Keyboard"}},
    {"PauseGame", "Button", "Button", false, {"<Gamepad>/start|GamePad", "<Keyboard>/escape|Keyboard"}},
    {"OpenInventory", "Button", "Button", false, {"<Gamepad>/select|GamePad", "<Keyboard>/i|Keyboard"}},
    {"UseItem", "Button", "Button", false, {"<Gamepad>/buttonNorth|GamePad"}},
};

// The separator goes in only once something has been written: {"A", "B"} gives "A;B", and an empty
// list gives "", which leaves the bare bar seen in the tables.
std::string join(const std::vector<std::string>& groups) {
  std::string out;
  for (const auto& g : groups) out += (out.empty() ? "" : ";") + g;
  return out;
}

const char* typeName(InputActionType t) {
  return t == InputActionType::Value ? "Value" : t == InputActionType::Button ? "Button" : "PassThrough";
}

// A composite yields one line for itself and then one for each part, in stored order. Move
// therefore gives six strings from two bindings: the stick, "WASD:Dpad", and four such as
// "up=<Keyboard>/w|".
std::vector<std::string> describe(const InputAction& action) {
  std::vector<std::string> out;
  for (const auto& b : action.bindings()) {
    if (b.isComposite()) {
      out.push_back(b.name + ":" + b.composite);
      for (const auto& p : b.parts) out.push_back(p.part + "=" + p.path + "|" + join(p.groups));
    } else {
      out.push_back(b.path + "|" + join(b.groups));
    }
  }
  return out;
}

// An ASSERT here leaves only this function, so a failure in the "Player" map does not keep the
// caller from checking "UI". The size check must come before the loop, since the loop indexes the
// loaded actions by the length of the table.
void expectMap(const InputActionAsset& asset, const char* mapName, const std::vector<ExpectedAction>& expected) {
  const InputActionMap* map = asset.findActionMap(mapName);
  ASSERT_TRUE(map) << mapName;
  ASSERT_EQ(map->actions().size(), expected.size()) << mapName;
  for (size_t i = 0; i < expected.size(); ++i) {
    const InputAction& a = *map->actions()[i];
    const ExpectedAction& e = expected[i];
    // Adds the map and action to any failure message below, which would otherwise show only the
    // two differing values.
    SCOPED_TRACE(std::string(mapName) + "/" + e.name);
    EXPECT_EQ(a.name(), e.name) << "actions are in the document's order";
    EXPECT_STREQ(typeName(a.type()), e.type);
    EXPECT_EQ(a.controlType(), e.controlType);
    EXPECT_EQ(a.initialStateCheck(), e.initialStateCheck);
    EXPECT_EQ(describe(a), e.bindings);
  }
}

TEST(PlayerInputDocument, HoldsEveryActionAndBinding) {
  TestContentRoot root;
  LogCapture log;
  std::vector<std::string> errors;
  auto asset = InputActionAsset::load("Input/PlayerInput", &errors);
  ASSERT_TRUE(asset);
  // The message is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(asset->name(), "PlayerInput");
  ASSERT_EQ(asset->maps().size(), 2u);
  expectMap(*asset, "Player", kPlayer);
  expectMap(*asset, "UI", kUI);
}

TEST(PlayerInputDocument, HasTheTwoControlSchemes) {
  TestContentRoot root;
  auto asset = InputActionAsset::load("Input/PlayerInput");
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->controlSchemes().size(), 2u);
  // A scheme's name and its binding group must be the same text, and these are the two group names
  // that the tables above put after the bar.
  for (const auto& [name, device] : {std::pair{"GamePad", "<Gamepad>"}, std::pair{"Keyboard", "<Keyboard>"}}) {
    const InputControlScheme* s = asset->findControlScheme(name);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(s->bindingGroup, name);
    ASSERT_EQ(s->devices.size(), 1u);
    EXPECT_EQ(s->devices[0].path, device);
    EXPECT_FALSE(s->devices[0].optional);
  }
}

// A fault costs the smallest entry that holds it: a part, a binding, an action or a map. Valid
// neighbours stay, and each fault is reported both in the errors and in the log.
TEST(InputActionDocument, MalformedEntriesAreReportedAndLeftOut) {
  TestContentRoot root;
  LogCapture log;
  const auto doc = nlohmann::json::parse(R"({
    "name": "Broken",
    "controlSchemes": [{"bindingGroup": "X"}],
    "maps": [
      {"name": "Play", "actions": [
        {"name": "Jump", "type": "Button", "bindings": [
          {"path": "Keyboard/space"}, {"path": "<Keyboard>/space", "groups": 3}, {"path": "<Keyboard>/j"}]},
        {"name": "Jump", "type": "Button"},
        {"type": "Button"},
        {"name": "Odd", "type": "Hold", "controlType": "Button", "initialStateCheck": "yes"},
        {"name": "Walk", "type": "Value", "controlType": "Vector2", "bindings": [
          {"name": "Keys", "composite": "Circle", "parts": []},
          {"name": "Keys", "composite": "Dpad", "parts": [{"part": "sideways", "path": "<Keyboard>/q"},
                                                          {"part": "up", "path": "w"},
                                                          {"part": "down", "path": "<Keyboard>/s"}]}]}]},
      {"actions": []},
      {"name": "Play", "actions": []}]})");
  std::vector<std::string> errors;
  auto asset = InputActionAsset::fromJson(doc, "Input/Broken.json", &errors);
  ASSERT_TRUE(asset);
  // One fragment for each fault planted above, mostly the path to the entry by name or index.
  // Entries without a usable name are known by position, as in "Play.actions[2]".
  const std::vector<std::string> reasons = {
      "controlSchemes[0]",          "Play/Jump.bindings[0].path", "Play/Jump.bindings[1].groups",
      "second action of this name", "Play.actions[2]",            "Play/Odd.type",
      "Play/Odd.initialStateCheck", "Play/Walk.bindings[0].composite", "sideways",
      "Play/Walk.bindings[1].parts.up", "maps[1]",                 "maps[2]"};
  for (const auto& r : reasons) {
    bool found = false;
    for (const auto& e : errors) found = found || e.find(r) != std::string::npos;
    EXPECT_TRUE(found) << "no report about " << r;
    EXPECT_TRUE(log.contains(r)) << r;
  }
  // The loop shows that no report is missing; the equal counts of twelve show that there are no
  // extra ones.
  EXPECT_EQ(errors.size(), reasons.size());
  InputActionMap* play = asset->findActionMap("Play");
  ASSERT_TRUE(play);
  // Five entries go in and Jump, Odd and Walk remain: the second Jump and the action without a
  // name are left out.
  ASSERT_EQ(play->actions().size(), 3u);
  // Only "<Keyboard>/j" is left of three: one path lacks the angle brackets, and the other binding
  // has a number for its groups.
  EXPECT_EQ(play->findAction("Jump")->bindings().size(), 1u);
  // Kept with a guessed type so whoever looks it up still finds it.
  ASSERT_TRUE(play->findAction("Odd"));
  EXPECT_EQ(play->findAction("Odd")->type(), InputActionType::Button);
  // The "Circle" composite is dropped whole, while the "Dpad" one stays with its valid "down" part
  // even though its two other parts are refused.
  ASSERT_EQ(play->findAction("Walk")->bindings().size(), 1u);
  EXPECT_EQ(play->findAction("Walk")->bindings()[0].parts.size(), 1u);
}

// An array where an object is needed and a document that does not exist both give a null asset.
// Each adds one error to the same vector, so a caller can gather reports over several loads.
TEST(InputActionDocument, UnusableDocumentGivesNothing) {
  TestContentRoot root;
  LogCapture log;
  std::vector<std::string> errors;
  EXPECT_FALSE(InputActionAsset::fromJson(nlohmann::json::array(), "x.json", &errors));
  EXPECT_FALSE(InputActionAsset::load("Input/NoSuchDocument", &errors));
  EXPECT_EQ(errors.size(), 2u);
}

// A name may carry its map, as in "UI/Submit", or stand alone, as in "Jump"; an unknown name gives
// null.
TEST(InputActionDocument, FindsActionsAndBindings) {
  TestContentRoot root;
  auto asset = InputActionAsset::load("Input/PlayerInput");
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->findAction("UI/Submit"), asset->findActionMap("UI")->findAction("Submit"));
  EXPECT_EQ(asset->findAction("Jump")->fullName(), "Player/Jump");
  EXPECT_EQ(asset->findAction("Nope"), nullptr);
  // The D key is both the "right" part of Move and a binding of NextHeroes in the UI map; the
  // search returns Move. Index 1 is the WASD composite, since a part is reported by the binding
  // that holds it and the left stick is binding 0.
  auto [action, index] = asset->findBinding("<Keyboard>/d");
  ASSERT_TRUE(action);
  EXPECT_EQ(action->name(), "Move");
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(asset->contains(action));
  // Membership goes by the object and not by its name: the same document loaded twice gives two
  // separate Move actions.
  auto other = InputActionAsset::load("Input/PlayerInput");
  EXPECT_FALSE(asset->contains(other->findAction("Move")));
  int count = 0;
  asset->forEachAction([&](InputAction&) { ++count; });
  // The Player table has 13 rows and the UI table 24.
  EXPECT_EQ(count, 13 + 24);
}

} // namespace
} // namespace duskrun
