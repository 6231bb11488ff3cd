#pragma once
// A collection of action maps and control schemes read from one input-actions
// document in content/ ("Input/PlayerInput"):
//
//   {"type": "InputActions", "name": "PlayerInput",
//    "controlSchemes": [{"name": "GamePad", "bindingGroup": "GamePad",
//                        "devices": [{"path": "<Gamepad>", "optional": false}]}],
//    "maps": [{"name": "Player", "actions": [
//      {"name": "Move", "type": "Value", "controlType": "Vector2", "initialStateCheck": true,
//       "bindings": [{"path": "<Gamepad>/leftStick", "groups": "GamePad"},
//                    {"name": "WASD", "composite": "Dpad",
//                     "parts": [{"part": "up", "path": "<Keyboard>/w", "groups": ""}, ...]}]}]}]}
//
// "groups" holds binding groups separated by ';' ("" is none). A binding or part may
// carry an "id": a player's rebind of it is stored under that name rather than under
// its path, so it survives a change of the default. Every collection is
// its own copy: enabling an action here does not enable it in another one made from
// the same document. The input system evaluates every live collection each frame.
#include "engine/input/InputActionMap.h"
#include "engine/input/InputControlScheme.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace duskrun {

class InputActionAsset {
public:
  InputActionAsset();
  ~InputActionAsset();
  InputActionAsset(const InputActionAsset&) = delete;
  InputActionAsset& operator=(const InputActionAsset&) = delete;

  // A fresh collection from a content document, with the player's rebinds laid over
  // it (InputBindingOverrides). Malformed entries are reported (log, content errors
  // and `errors`) and left out one by one; null only when the document itself is
  // missing or unusable.
  static std::unique_ptr<InputActionAsset> load(const std::string& resourcePath,
                                                std::vector<std::string>* errors = nullptr);
  // The document exactly as written, without rebinds.
  static std::unique_ptr<InputActionAsset> fromJson(const nlohmann::json& doc, const std::string& file,
                                                    std::vector<std::string>* errors = nullptr);

  const std::string& name() const { return name_; }
  const std::vector<std::unique_ptr<InputActionMap>>& maps() const { return maps_; }
  InputActionMap* findActionMap(const std::string& name) const;
  // "Map/Action" or just "Action" (the first map that has it).
  InputAction* findAction(const std::string& name) const;
  bool contains(const InputAction* action) const;
  // The action and binding index of the first binding with this path (parts of
  // composites included); {nullptr, -1} when none has it.
  std::pair<InputAction*, int> findBinding(const std::string& path) const;
  template <typename F> void forEachAction(F&& f) const {
    for (const auto& map : maps_)
      for (const auto& action : map->actions()) f(*action);
  }

  const std::vector<InputControlScheme>& controlSchemes() const { return schemes_; }
  const InputControlScheme* findControlScheme(const std::string& name) const;

  // Only bindings of this group (and none from other groups) are read while set;
  // bindings that belong to no scheme always are.
  const std::optional<std::string>& bindingMask() const { return bindingMask_; }
  void setBindingMask(std::optional<std::string> group) { bindingMask_ = std::move(group); }

  // Only these devices (by id) are read while set, as when each of two players has
  // a pad of their own; unset: every connected device.
  const std::optional<std::vector<int>>& devices() const { return devices_; }
  void setDevices(std::optional<std::vector<int>> ids) { devices_ = std::move(ids); }

  // Every binding of every action, with the action it belongs to.
  std::vector<std::pair<const InputAction*, const InputBinding*>> bindings() const;

  void enable();
  void disable();

  // Every collection alive right now, for the input system.
  static const std::vector<InputActionAsset*>& live();
  const std::shared_ptr<bool>& aliveFlag() const { return alive_; }

private:
  std::string name_;
  std::vector<std::unique_ptr<InputActionMap>> maps_;
  std::vector<InputControlScheme> schemes_;
  std::optional<std::string> bindingMask_;
  std::optional<std::vector<int>> devices_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace duskrun
