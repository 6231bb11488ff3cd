/*
 * Builds the tree of maps, actions and bindings from a JSON document and answers lookups in it.
 * fromJson works from the outside in, reporting a bad entry through Reader and going on with its
 * siblings; load then lays the player's rebinds over the result. The collection owns its maps and
 * they own their actions, so pointers from the find methods last no longer than the collection.
 * Construction and destruction also keep a shared list of live collections up to date, which live
 * hands out.
 */
#include "engine/input/InputActionAsset.h"

#include "engine/assets/Content.h"
#include "engine/input/InputBindingOverrides.h"
#include "engine/input/InputBindingSlot.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace duskrun {
namespace {

// The list does not own its entries. Being a local static, it is built on first use, so a
// collection created during static initialisation finds it ready.
std::vector<InputActionAsset*>& registry() {
  static std::vector<InputActionAsset*> assets;
  return assets;
}

// Empty pieces are dropped and spaces are kept: "GamePad;;Touch" gives two groups, while "GamePad;
// Touch" gives a second one that begins with a space.
std::vector<std::string> splitGroups(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ';'))
    if (!item.empty()) out.push_back(item);
  return out;
}

const std::set<std::string> kCompositeParts = {"up", "down", "left", "right"};

// Sends each problem to the content error report and, when the caller passed a list, to that list
// as well. errors may be null.
struct Reader {
  std::string file;
  std::vector<std::string>* errors;
  void report(const std::string& field, const std::string& reason) {
    Content::instance().report(file, field, reason);
    if (errors) errors->push_back(file + ": " + field + ": " + reason);
  }
  // A string member, "" when absent; reports a member of the wrong kind.
  bool text(const nlohmann::json& j, const char* key, std::string& out, const std::string& where) {
    // Clearing first means a member of the wrong kind reads as "", so callers that ignore the
    // result can still apply their defaults.
    out.clear();
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) {
      report(where + "." + key, "expected a string");
      return false;
    }
    out = j[key].get<std::string>();
    return true;
  }
  bool groups(const nlohmann::json& j, std::vector<std::string>& out, const std::string& where) {
    std::string g;
    // On a wrong kind, out keeps its earlier contents and the caller drops the entry.
    if (!text(j, "groups", g, where)) return false;
    out = splitGroups(g);
    return true;
  }
};

} // namespace

bool InputControlPath::parse(const std::string& text, InputControlPath& out) {
  if (text.size() < 4 || text[0] != '<') return false;
  const size_t close = text.find('>');
  // Both names must be non-empty, so "<a>/b" is the shortest text accepted. In
  // "<Gamepad>/leftStick" the '>' is at 8, which gives the layout from 1 to 7 and the control from
  // 10 on. out is untouched on failure.
  if (close == std::string::npos || close < 2 || close + 2 >= text.size() || text[close + 1] != '/') return false;
  out.layout = text.substr(1, close - 1);
  out.control = text.substr(close + 2);
  return true;
}

bool InputBinding::inGroup(const std::string& group) const {
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

InputActionAsset::InputActionAsset() { registry().push_back(this); }

InputActionAsset::~InputActionAsset() {
  // Disabling comes first so that actions in progress send their cancelled callbacks while the
  // maps still exist and the alive flag still reads true.
  disable();
  *alive_ = false;
  std::erase(registry(), this);
}

// This is the registry itself, not a copy: creating or destroying a collection while iterating
// over it invalidates the iteration.
const std::vector<InputActionAsset*>& InputActionAsset::live() { return registry(); }

std::unique_ptr<InputActionAsset> InputActionAsset::load(const std::string& resourcePath,
                                                         std::vector<std::string>* errors) {
  auto doc = Content::instance().loadJson(resourcePath);
  if (!doc) {
    if (errors) errors->push_back(resourcePath + ".json: cannot read the input-actions document");
    return nullptr;
  }
  auto asset = fromJson(*doc, resourcePath + ".json", errors);
  // Rebinds go on after the whole document is read, so each defaultPath already holds the
  // document's own path.
  if (asset)
    if (InputBindingOverrides* overrides = InputBindingOverrides::current()) overrides->applyTo(*asset);
  return asset;
}

std::unique_ptr<InputActionAsset> InputActionAsset::fromJson(const nlohmann::json& doc, const std::string& file,
                                                             std::vector<std::string>* errors) {
  Reader r{file, errors};
  // Apart from this check, problems cost only the entry they occur in, so a returned collection
  // may be partly filled.
  if (!doc.is_object() || !doc.contains("maps") || !doc["maps"].is_array()) {
    r.report("maps", "an input-actions document needs a list of maps");
    return nullptr;
  }
  auto asset = std::make_unique<InputActionAsset>();
  r.text(doc, "name", asset->name_, "(document)");

  if (doc.contains("controlSchemes")) {
    const auto& schemes = doc["controlSchemes"];
    if (!schemes.is_array()) r.report("controlSchemes", "expected a list");
    // The is_array test in the condition matters because a JSON object has a size too; a wrong
    // kind runs the loop zero times.
    for (size_t i = 0; schemes.is_array() && i < schemes.size(); ++i) {
      const std::string where = "controlSchemes[" + std::to_string(i) + "]";
      const auto& s = schemes[i];
      InputControlScheme scheme;
      if (!s.is_object() || !r.text(s, "name", scheme.name, where) || scheme.name.empty()) {
        r.report(where, "a control scheme needs a name");
        continue;
      }
      r.text(s, "bindingGroup", scheme.bindingGroup, where);
      // A scheme without a binding group uses its own name as the group.
      if (scheme.bindingGroup.empty()) scheme.bindingGroup = scheme.name;
      if (s.contains("devices")) {
        if (!s["devices"].is_array()) r.report(where + ".devices", "expected a list");
        // An empty array stands in for a devices member of the wrong kind, so the scheme is kept
        // with no device requirements.
        for (const auto& d : s["devices"].is_array() ? s["devices"] : nlohmann::json::array()) {
          InputControlScheme::Requirement req;
          // A device path is a layout alone, such as "<Gamepad>", so InputControlPath::parse,
          // which demands a control after the slash, would refuse it.
          if (!d.is_object() || !d.contains("path") || !d["path"].is_string() ||
              d["path"].get<std::string>().size() < 3 || d["path"].get<std::string>().front() != '<') {
            r.report(where + ".devices", "each device needs a path like \"<Gamepad>\"");
            continue;
          }
          req.path = d["path"].get<std::string>();
          req.optional = d.value("optional", false);
          scheme.devices.push_back(req);
        }
      }
      // The first scheme of a name wins, since findControlScheme sees only those already stored.
      if (asset->findControlScheme(scheme.name)) {
        r.report(where, "a second control scheme named \"" + scheme.name + "\" is left out");
        continue;
      }
      asset->schemes_.push_back(std::move(scheme));
    }
  }

  const auto& maps = doc["maps"];
  for (size_t m = 0; m < maps.size(); ++m) {
    const std::string mapWhere = "maps[" + std::to_string(m) + "]";
    const auto& mj = maps[m];
    std::string mapName;
    if (!mj.is_object() || !r.text(mj, "name", mapName, mapWhere) || mapName.empty()) {
      r.report(mapWhere, "an action map needs a name");
      continue;
    }
    if (asset->findActionMap(mapName)) {
      r.report(mapWhere, "a second map named \"" + mapName + "\" is left out");
      continue;
    }
    // The map is stored before its actions are checked, so one with a broken action list remains
    // as an empty map that lookups can find.
    asset->maps_.push_back(std::make_unique<InputActionMap>(*asset, mapName));
    InputActionMap& map = *asset->maps_.back();
    if (!mj.contains("actions") || !mj["actions"].is_array()) {
      r.report(mapWhere + ".actions", "expected a list of actions");
      continue;
    }
    const auto& actions = mj["actions"];
    for (size_t a = 0; a < actions.size(); ++a) {
      // Reports use the index until the name is known, then "Map/Action".
      std::string where = mapName + ".actions[" + std::to_string(a) + "]";
      const auto& aj = actions[a];
      std::string name, typeText, controlType;
      if (!aj.is_object() || !r.text(aj, "name", name, where) || name.empty()) {
        r.report(where, "an action needs a name");
        continue;
      }
      where = mapName + "/" + name;
      if (map.findAction(name)) {
        r.report(where, "a second action of this name is left out");
        continue;
      }
      r.text(aj, "controlType", controlType, where);
      if (controlType.empty()) controlType = "Button";
      r.text(aj, "type", typeText, where);
      InputActionType type = InputActionType::Button;
      // An absent type leaves typeText empty and so ends in the last branch: it is reported, and
      // controlType decides. With "Vector2" the action becomes a Value, with no controlType a
      // Button.
      if (typeText == "Value") type = InputActionType::Value;
      else if (typeText == "PassThrough") type = InputActionType::PassThrough;
      else if (typeText != "Button") {
        // Kept, so code that looks the action up still finds it.
        type = controlType == "Button" ? InputActionType::Button : InputActionType::Value;
        r.report(where + ".type", "unknown action type \"" + typeText + "\" (Value, Button or PassThrough); read as " +
                                      (type == InputActionType::Button ? "Button" : "Value"));
      }
      bool initial = false;
      if (aj.contains("initialStateCheck")) {
        if (aj["initialStateCheck"].is_boolean()) initial = aj["initialStateCheck"].get<bool>();
        else r.report(where + ".initialStateCheck", "expected true or false");
      }
      // Added before its bindings are read, so an action whose bindings are absent or malformed
      // still exists. The reference stays good as the map grows because actions are allocated one
      // by one.
      InputAction& action = map.addAction(name, type, controlType, initial);
      if (!aj.contains("bindings")) continue;
      if (!aj["bindings"].is_array()) {
        r.report(where + ".bindings", "expected a list");
        continue;
      }
      const auto& bindings = aj["bindings"];
      for (size_t b = 0; b < bindings.size(); ++b) {
        const std::string bwhere = where + ".bindings[" + std::to_string(b) + "]";
        const auto& bj = bindings[b];
        if (!bj.is_object()) {
          r.report(bwhere, "expected an object");
          continue;
        }
        InputBinding binding;
        r.text(bj, "name", binding.name, bwhere);
        r.text(bj, "id", binding.id, bwhere);
        // Bad groups drop the binding, whereas a bad name or id above is reported and left empty.
        if (!r.groups(bj, binding.groups, bwhere)) continue;
        // The presence of this member decides the kind of binding; a "path" beside it is not read.
        if (bj.contains("composite")) {
          if (!r.text(bj, "composite", binding.composite, bwhere)) continue;
          if (binding.composite != "Dpad" && binding.composite != "2DVector") {
            r.report(bwhere + ".composite", "unknown composite \"" + binding.composite + "\" (Dpad or 2DVector)");
            continue;
          }
          if (bj.contains("parts") && !bj["parts"].is_array()) {
            r.report(bwhere + ".parts", "expected a list");
            continue;
          }
          // A missing list counts as empty, and the composite is added even if no part survives.
          // Parts may repeat a direction, so two "up" keys are both kept.
          for (const auto& pj : bj.value("parts", nlohmann::json::array())) {
            InputBindingPart part;
            if (!pj.is_object() || !r.text(pj, "part", part.part, bwhere) || !kCompositeParts.count(part.part)) {
              r.report(bwhere + ".parts", "part \"" + part.part + "\" is not up, down, left or right");
              continue;
            }
            if (!r.text(pj, "path", part.path, bwhere) || !InputControlPath::parse(part.path, part.control)) {
              r.report(bwhere + ".parts." + part.part, "\"" + part.path + "\" is not a control path like <Keyboard>/w");
              continue;
            }
            if (!r.groups(pj, part.groups, bwhere + ".parts." + part.part)) continue;
            r.text(pj, "id", part.id, bwhere + ".parts." + part.part);
            // setBindingPath changes path and control but not defaultPath, so the document's
            // choice stays known after a rebind.
            part.defaultPath = part.path;
            binding.parts.push_back(std::move(part));
          }
        } else {
          if (!r.text(bj, "path", binding.path, bwhere) || !InputControlPath::parse(binding.path, binding.control)) {
            r.report(bwhere + ".path", "\"" + binding.path + "\" is not a control path like <Gamepad>/buttonSouth");
            continue;
          }
          binding.defaultPath = binding.path;
        }
        action.addBinding(std::move(binding));
      }
      // A player's rebinds are stored by these keys, so each must name one binding.
      std::set<std::string> keys;
      for (const InputBindingSlot& slot : InputBindingSlot::of(action)) {
        const std::string key = slot.storageKey();
        // A clash is only reported; both bindings stay. The message shows the key after its first
        // '|', or the whole key if it has none, because npos + 1 wraps to 0.
        if (!keys.insert(key).second)
          r.report(where + ".bindings", "two bindings share the key \"" + key.substr(key.find('|') + 1) +
                                            "\"; give one an \"id\" so rebinding it is kept apart");
      }
    }
  }
  return asset;
}

InputActionMap* InputActionAsset::findActionMap(const std::string& name) const {
  for (const auto& map : maps_)
    if (map->name() == name) return map.get();
  return nullptr;
}

InputAction* InputActionAsset::findAction(const std::string& name) const {
  // Splits at the first slash: "Player/Jump" looks for "Jump" in "Player" only, and a failed
  // lookup does not go on to other maps.
  if (const size_t slash = name.find('/'); slash != std::string::npos) {
    InputActionMap* map = findActionMap(name.substr(0, slash));
    return map ? map->findAction(name.substr(slash + 1)) : nullptr;
  }
  for (const auto& map : maps_)
    if (InputAction* action = map->findAction(name)) return action;
  return nullptr;
}

bool InputActionAsset::contains(const InputAction* action) const {
  // Compares identity, not names, so the same action in another copy of the document is not
  // contained here. The action must still be alive.
  return action && &action->map().asset() == this;
}

std::pair<InputAction*, int> InputActionAsset::findBinding(const std::string& path) const {
  for (const auto& map : maps_)
    for (const auto& action : map->actions()) {
      const auto& bindings = action->bindings();
      for (size_t i = 0; i < bindings.size(); ++i) {
        // Compares current paths, so a rebound control is found under its new path. A match in a
        // part returns the index of the whole composite, not of the part.
        if (bindings[i].path == path) return {action.get(), static_cast<int>(i)};
        for (const auto& part : bindings[i].parts)
          if (part.path == path) return {action.get(), static_cast<int>(i)};
      }
    }
  return {nullptr, -1};
}

const InputControlScheme* InputActionAsset::findControlScheme(const std::string& name) const {
  for (const auto& scheme : schemes_)
    if (scheme.name == name) return &scheme;
  return nullptr;
}

std::vector<std::pair<const InputAction*, const InputBinding*>> InputActionAsset::bindings() const {
  std::vector<std::pair<const InputAction*, const InputBinding*>> out;
  forEachAction([&](const InputAction& action) {
    // These point into each action's binding vector, so a later addBinding on that action can
    // leave them dangling.
    for (const auto& binding : action.bindings()) out.emplace_back(&action, &binding);
  });
  return out;
}

void InputActionAsset::enable() {
  for (const auto& map : maps_) map->enable();
}

void InputActionAsset::disable() {
  // Actions in progress send their cancelled callbacks from inside this call.
  for (const auto& map : maps_) map->disable();
}

} // namespace duskrun
