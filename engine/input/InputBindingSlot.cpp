/*
 * Turns a pair of indexes into an action's bindings into the paths behind it, and a stored key
 * back into such a pair. The accessors check the indexes through valid() or isComposite() first,
 * so a default slot gives an empty path and key instead of an out-of-range read. A slot holds a
 * plain pointer to its action, so it may be used only while that action lives.
 */
#include "engine/input/InputBindingSlot.h"

#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"

namespace duskrun {
namespace {
// Returned by reference for a slot that is not valid, so it has to outlive the call.
const std::string kNone;
}

bool InputBindingSlot::valid() const {
  if (!action || binding < 0 || binding >= static_cast<int>(action->bindings().size())) return false;
  const InputBinding& b = action->bindings()[binding];
  // A composite has no control of its own, so its place with part -1 is not valid; only its parts
  // are.
  if (part < 0) return !b.isComposite();
  return part < static_cast<int>(b.parts.size());
}

bool InputBindingSlot::isComposite() const {
  return action && binding >= 0 && binding < static_cast<int>(action->bindings().size()) &&
         action->bindings()[binding].isComposite();
}

int InputBindingSlot::partCount() const {
  return isComposite() ? static_cast<int>(action->bindings()[binding].parts.size()) : 0;
}

const std::string& InputBindingSlot::path() const {
  if (!valid()) return kNone;
  const InputBinding& b = action->bindings()[binding];
  return part < 0 ? b.path : b.parts[part].path;
}

const std::string& InputBindingSlot::defaultPath() const {
  if (!valid()) return kNone;
  const InputBinding& b = action->bindings()[binding];
  return part < 0 ? b.defaultPath : b.parts[part].defaultPath;
}

std::string InputBindingSlot::storageKey() const {
  if (!valid()) return {};
  const InputBinding& b = action->bindings()[binding];
  return action->fullName() + "|" + (part < 0 ? b.key() : b.parts[part].key());
}

InputDeviceKind InputBindingSlot::kind() const {
  InputControlPath control;
  if (!InputControlPath::parse(defaultPath(), control)) return InputDeviceKind::None;
  return deviceKindOf(control.layout);
}

// The "up" part of a WASD composite has part 0 or higher, so it takes a button even though its
// action is a Vector2.
bool InputBindingSlot::takesStick() const { return valid() && part < 0 && action->controlType() == "Vector2"; }

std::vector<InputBindingSlot> InputBindingSlot::of(InputAction& action) {
  std::vector<InputBindingSlot> out;
  const auto& bindings = action.bindings();
  for (size_t b = 0; b < bindings.size(); ++b) {
    if (!bindings[b].isComposite()) {
      out.push_back({&action, static_cast<int>(b), -1});
      continue;
    }
    for (size_t p = 0; p < bindings[b].parts.size(); ++p)
      out.push_back({&action, static_cast<int>(b), static_cast<int>(p)});
  }
  return out;
}

InputBindingSlot InputBindingSlot::find(const InputActionAsset& asset, const std::string& actionName,
                                        const std::string& key) {
  InputAction* action = actionName.find('/') == std::string::npos ? nullptr : asset.findAction(actionName);
  if (!action) return {};
  // If two bindings of the action share a key, the first in document order wins.
  for (const InputBindingSlot& slot : of(*action)) {
    const InputBinding& b = action->bindings()[slot.binding];
    if ((slot.part < 0 ? b.key() : b.parts[slot.part].key()) == key) return slot;
  }
  return {};
}

} // namespace duskrun
