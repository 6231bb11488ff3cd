#include "engine/input/InputActionMap.h"

namespace duskrun {

InputAction* InputActionMap::findAction(const std::string& name) const {
  for (const auto& action : actions_)
    if (action->name() == name) return action.get();
  return nullptr;
}

InputAction& InputActionMap::addAction(std::string name, InputActionType type, std::string controlType,
                                       bool initialStateCheck) {
  actions_.push_back(std::make_unique<InputAction>(*this, std::move(name), type, std::move(controlType), initialStateCheck));
  return *actions_.back();
}

void InputActionMap::enable() {
  for (const auto& action : actions_) action->enable();
}

void InputActionMap::disable() {
  for (const auto& action : actions_) action->disable();
}

bool InputActionMap::enabled() const {
  for (const auto& action : actions_)
    if (action->enabled()) return true;
  return false;
}

void InputActionMap::setCallbacks(const void* key, Callback callback) {
  removeCallbacks(key);
  if (!callback) return;
  for (const auto& action : actions_) {
    action->started.add(callback, key);
    action->performed.add(callback, key);
    action->cancelled.add(callback, key);
  }
}

void InputActionMap::removeCallbacks(const void* key) {
  for (const auto& action : actions_) {
    action->started.removeKey(key);
    action->performed.removeKey(key);
    action->cancelled.removeKey(key);
  }
}

} // namespace duskrun
