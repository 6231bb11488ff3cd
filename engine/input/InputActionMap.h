#pragma once
// A named group of actions ("Player", "UI"), enabled and disabled together or one by one.
#include "engine/input/InputAction.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace duskrun {

class InputActionAsset;

class InputActionMap {
public:
  InputActionMap(InputActionAsset& asset, std::string name) : asset_(asset), name_(std::move(name)) {}
  InputActionMap(const InputActionMap&) = delete;
  InputActionMap& operator=(const InputActionMap&) = delete;

  const std::string& name() const { return name_; }
  InputActionAsset& asset() const { return asset_; }
  const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }
  InputAction* findAction(const std::string& name) const;
  InputAction& addAction(std::string name, InputActionType type, std::string controlType, bool initialStateCheck);

  void enable();
  void disable();
  // True while any of its actions is enabled.
  bool enabled() const;

  // One handler for started, performed and cancelled of every action of the map,
  // told which action it was (so a receiver can route to OnJump, OnMove, ...). The
  // handler stays for as long as the receiver keeps what this returns.
  using Callback = std::function<void(const InputActionContext&)>;
  EventConnections setCallbacks(const Callback& callback);

private:
  InputActionAsset& asset_;
  std::string name_;
  std::vector<std::unique_ptr<InputAction>> actions_;
};

} // namespace duskrun
