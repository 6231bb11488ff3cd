#pragma once
// One control of an action that a player can point elsewhere: a plain binding, or one
// part of a composite ("WASD" up). Addressed by place while the game runs; stored by
// the binding's key (its id, else its path in the document), never by place.
#include "engine/input/InputDeviceKind.h"

#include <string>
#include <vector>

namespace duskrun {

class InputAction;
class InputActionAsset;

struct InputBindingSlot {
  InputAction* action = nullptr;
  int binding = -1;
  // -1 for a plain binding (or a whole composite, for a rebind walking its parts).
  int part = -1;

  // A plain binding or a composite part of a live action.
  bool valid() const;
  bool isComposite() const;
  int partCount() const;
  // Empty when not valid.
  const std::string& path() const;
  const std::string& defaultPath() const;
  // "Player/Jump|<Keyboard>/space": the action's full name and the binding's key.
  std::string storageKey() const;
  // From the document's path, so a slot keeps its column whatever it is bound to.
  InputDeviceKind kind() const;
  // Plain bindings of 2D-vector actions take a stick (or the whole d-pad); every
  // other slot takes a button.
  bool takesStick() const;

  bool operator==(const InputBindingSlot& other) const {
    return action == other.action && binding == other.binding && part == other.part;
  }

  // Every slot of an action (composites as their parts), in document order.
  static std::vector<InputBindingSlot> of(InputAction& action);
  // The slot of an action ("Player/Jump") with that binding key, or an invalid one.
  static InputBindingSlot find(const InputActionAsset& asset, const std::string& actionName, const std::string& key);
};

} // namespace duskrun
