/*
 * Owns a group's actions and passes lookups, enabling and callbacks on to them, keeping no enabled
 * state of its own.
 */
#include "engine/input/InputActionMap.h"

namespace duskrun {

InputAction* InputActionMap::findAction(const std::string& name) const {
  for (const auto& action : actions_)
    if (action->name() == name) return action.get();
  return nullptr;
}

InputAction& InputActionMap::addAction(std::string name, InputActionType type, std::string controlType,
                                       bool initialStateCheck) {
  // Separate allocation keeps returned references valid as the list grows. Names are not checked
  // here; with duplicates, findAction returns the earlier one.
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

EventConnections InputActionMap::setCallbacks(const Callback& callback) {
  EventConnections connections;
  if (!callback) return connections;
  // Covers only the actions present now; ones added later need another call.
  for (const auto& action : actions_) {
    connections.add(action->started.add(callback));
    connections.add(action->performed.add(callback));
    connections.add(action->cancelled.add(callback));
  }
  return connections;
}

} // namespace duskrun
