/*
 * Keeps the player's rebinds as one map of storage key to control path per document name, and
 * carries them to the collections and, when persistent, to Prefs. document() fills a map from the
 * stored list on first use; check() needs a collection to test that map against, so applyTo() and
 * bind() see that it has run before they go on. bind() then sets every live collection of the same
 * name and hands the change to store(), which keeps map, entry and list in step. Bindings are
 * found again by key, since their places can differ between collections.
 */
#include "engine/input/InputBindingOverrides.h"

#include "engine/core/Log.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/platform/Prefs.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace duskrun {
namespace {

// The object constructed last; once it is destroyed this is null, even if an older one still
// lives.
InputBindingOverrides* currentOverrides = nullptr;

std::string entryKey(const std::string& document, const std::string& key) {
  return "inputbinding|" + document + "|" + key;
}
std::string indexKey(const std::string& document) { return "inputbindings|" + document; }

// Counts the whole d-pad as a stick but not its directions: "dpad" passes, "dpad/down" is a
// button.
bool isStick(const InputControlPath& c) {
  return c.layout == "Gamepad" && (c.control == "leftStick" || c.control == "rightStick" || c.control == "dpad");
}
bool isMotion(const InputControlPath& c) {
  return c.layout == "Mouse" && (c.control == "position" || c.control == "delta" || c.control == "scroll");
}

} // namespace

InputBindingOverrides::InputBindingOverrides(bool persistent) : persistent_(persistent) { currentOverrides = this; }

InputBindingOverrides::~InputBindingOverrides() {
  if (currentOverrides == this) currentOverrides = nullptr;
}

InputBindingOverrides* InputBindingOverrides::current() { return currentOverrides; }

bool InputBindingOverrides::fits(const InputBindingSlot& slot, const std::string& path, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  if (!slot.valid()) return fail("there is no such binding");
  InputControlPath control;
  if (!InputControlPath::parse(path, control)) return fail("\"" + path + "\" is not a control path");
  // Has to come before the kinds are compared: a slot whose default is on a touchscreen has kind
  // None, a touchscreen path has it too, and the two would match.
  if (slot.kind() == InputDeviceKind::None) return fail("\"" + slot.defaultPath() + "\" is not a player's binding");
  if (deviceKindOf(control.layout) != slot.kind())
    return fail("\"" + path + "\" is not a " + deviceKindName(slot.kind()) + " control");
  if (!SdlInputBackend::knowsControl(control.layout, control.control))
    return fail("no device has a control \"" + path + "\"");
  if (isMotion(control)) return fail("mouse movement cannot be bound");
  // A stick slot takes "<Gamepad>/dpad" and refuses "<Gamepad>/dpad/up"; a button slot does the
  // reverse.
  if (slot.takesStick() != isStick(control))
    return fail(slot.takesStick() ? "this binding takes a stick" : "this binding takes a button or key");
  return true;
}

// Reads the preferences only when a name is first seen; later calls return the same map. The
// reference stays good while other documents are added, because std::map does not move its
// elements.
InputBindingOverrides::Document& InputBindingOverrides::document(const std::string& name) {
  auto [it, added] = documents_.try_emplace(name);
  Document& doc = it->second;
  if (!added || !persistent_ || !Prefs::hasKey(indexKey(name))) return doc;
  // The last argument turns off exceptions: bad text gives a discarded value, which is no array
  // and so counts as a damaged list.
  const auto list = nlohmann::json::parse(Prefs::getString(indexKey(name)), nullptr, false);
  if (!list.is_array()) {
    logWarning("input bindings: the list of ", name, " rebinds in ", Prefs::file().string(),
               " is unreadable; the rebinds are looked up from the document instead");
    doc.listDamaged = true;
    return doc;
  }
  for (const auto& key : list)
    if (key.is_string()) doc.entries[key.get<std::string>()] = Prefs::getString(entryKey(name, key.get<std::string>()));
  return doc;
}

void InputBindingOverrides::check(const std::string& name, Document& doc, InputActionAsset& asset) {
  doc.checked = true;
  if (!persistent_) return;
  // Copied before the search below adds anything, so that the comparison at the end sees additions
  // as well as removals.
  const std::map<std::string, std::string> listed = doc.entries;
  // An entry missing from the list (a damaged list) is still found by its binding.
  asset.forEachAction([&](InputAction& action) {
    for (const InputBindingSlot& slot : InputBindingSlot::of(action)) {
      const std::string key = slot.storageKey();
      if (!doc.entries.count(key) && Prefs::hasKey(entryKey(name, key)))
        doc.entries[key] = Prefs::getString(entryKey(name, key));
    }
  });
  for (auto it = doc.entries.begin(); it != doc.entries.end();) {
    const std::string& key = it->first;
    const std::string& path = it->second;
    std::string why;
    // The first bar ends the action's name; the binding's key is all that follows it.
    const size_t bar = key.find('|');
    const std::string actionName = bar == std::string::npos ? key : key.substr(0, bar);
    const InputBindingSlot slot =
        bar == std::string::npos ? InputBindingSlot{} : InputBindingSlot::find(asset, actionName, key.substr(bar + 1));
    // The first test that fails gives the reason, and fits() is reached only with a valid slot and
    // a path that is not empty.
    if (!Prefs::hasKey(entryKey(name, key)))
      why = "it is listed but not stored";
    else if (bar == std::string::npos)
      why = "the key names no action and binding";
    else if (!asset.findAction(actionName))
      why = "the document has no action " + actionName;
    else if (!slot.valid())
      why = actionName + " has no binding \"" + key.substr(bar + 1) + "\"";
    else if (path.empty())
      why = "the stored value is not a control path";
    else
      fits(slot, path, &why);
    if (why.empty() && path == slot.defaultPath()) {
      // Nothing to say: it is the document's own binding.
      Prefs::deleteKey(entryKey(name, key));
      // key and path refer into this entry, so the erase has to come after their last use.
      it = doc.entries.erase(it);
      continue;
    }
    if (why.empty()) {
      ++it;
      continue;
    }
    logWarning("input bindings: dropped the ", name, " rebind \"", key, "\" -> \"", path, "\": ", why);
    Prefs::deleteKey(entryKey(name, key));
    it = doc.entries.erase(it);
  }
  // Only keys are compared, as the list holds no paths. The size test comes first because
  // std::equal would read past the end of a shorter `listed`.
  if (doc.listDamaged || doc.entries.size() != listed.size() ||
      !std::equal(doc.entries.begin(), doc.entries.end(), listed.begin(),
                  [](const auto& a, const auto& b) { return a.first == b.first; }))
    writeIndex(name, doc);
  doc.listDamaged = false;
}

void InputBindingOverrides::applyTo(InputActionAsset& asset) {
  if (asset.name().empty()) return;
  Document& doc = document(asset.name());
  if (!doc.checked) check(asset.name(), doc, asset);
  for (const auto& [key, path] : doc.entries) {
    const size_t bar = key.find('|');
    const InputBindingSlot slot = InputBindingSlot::find(asset, key.substr(0, bar), key.substr(bar + 1));
    // Tested again because check() saw only the first collection; an entry that does not fit this
    // one is skipped but kept.
    if (fits(slot, path)) slot.action->setBindingPath(slot.binding, slot.part, path);
  }
}

bool InputBindingOverrides::bind(const InputBindingSlot& slot, const std::string& path) {
  if (!fits(slot, path)) return false;
  InputActionAsset& owner = slot.action->map().asset();
  const std::string& name = owner.name();
  Document& doc = document(name);
  if (!doc.checked) applyTo(owner);
  const std::string key = slot.storageKey();
  const std::string actionName = slot.action->fullName();
  const size_t bar = key.find('|');
  // Found again in each collection: the same binding may sit elsewhere in another.
  for (InputActionAsset* asset : InputActionAsset::live()) {
    if (asset->name() != name) continue;
    const InputBindingSlot same = InputBindingSlot::find(*asset, actionName, key.substr(bar + 1));
    if (!same.valid()) continue;
    same.action->setBindingPath(same.binding, same.part, path);
    same.action->holdUntilReleased();
  }
  // An empty path tells store() to forget the entry, so a binding put back on its default leaves
  // nothing stored.
  store(name, doc, key, path == slot.defaultPath() ? std::string() : path);
  return true;
}

// Works in two passes: entries are picked by the device of the control they hold, then slots in
// the live collections by the device of their default path. fits() makes the two agree for
// whatever bind() stores.
void InputBindingOverrides::resetToDefaults(const std::string& name, InputDeviceKind kind) {
  Document& doc = document(name);
  bool changed = false;
  for (auto it = doc.entries.begin(); it != doc.entries.end();) {
    InputControlPath control;
    if (InputControlPath::parse(it->second, control) && deviceKindOf(control.layout) == kind) {
      if (persistent_) Prefs::deleteKey(entryKey(name, it->first));
      it = doc.entries.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  if (changed) writeIndex(name, doc);
  for (InputActionAsset* asset : InputActionAsset::live()) {
    if (asset->name() != name) continue;
    asset->forEachAction([&](InputAction& action) {
      bool moved = false;
      // setBindingPath() stands to the left of || so that it still runs for later slots once moved
      // is true.
      for (const InputBindingSlot& slot : InputBindingSlot::of(action))
        if (slot.kind() == kind && slot.path() != slot.defaultPath())
          moved = action.setBindingPath(slot.binding, slot.part, slot.defaultPath()) || moved;
      if (moved) action.holdUntilReleased();
    });
  }
}

std::string InputBindingOverrides::overrideOf(const InputBindingSlot& slot) {
  if (!slot.valid()) return {};
  const Document& doc = document(slot.action->map().asset().name());
  auto it = doc.entries.find(slot.storageKey());
  return it == doc.entries.end() ? std::string() : it->second;
}

// The reference is to the live map, so later binds and resets show through it.
const std::map<std::string, std::string>& InputBindingOverrides::overrides(const std::string& name) {
  return document(name).entries;
}

void InputBindingOverrides::store(const std::string& name, Document& doc, const std::string& key,
                                  const std::string& path) {
  const bool had = doc.entries.count(key) > 0;
  if (path.empty())
    doc.entries.erase(key);
  else
    doc.entries[key] = path;
  if (!persistent_) return;
  if (path.empty())
    Prefs::deleteKey(entryKey(name, key));
  else
    Prefs::setString(entryKey(name, key), path);
  // The list changes only when a key appears or goes. Moving Jump from L to K has `had` true and a
  // path, so nothing is written; going back to the default has `had` true and no path, so the list
  // is.
  if (had != !path.empty()) writeIndex(name, doc);
}

void InputBindingOverrides::writeIndex(const std::string& name, const Document& doc) {
  if (!persistent_) return;
  if (doc.entries.empty()) {
    Prefs::deleteKey(indexKey(name));
    return;
  }
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [key, path] : doc.entries) list.push_back(key);
  Prefs::setString(indexKey(name), list.dump());
}

} // namespace duskrun
