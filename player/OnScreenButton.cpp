#include "player/OnScreenButton.h"

#include "engine/input/InputSystem.h"

namespace duskrun {

DUSKRUN_COMPONENT(OnScreenButton) { type.base<Selectable>().field("action", &OnScreenButton::action); }

void OnScreenButton::onPointerDown(Vec2) {
  InputSystem* input = InputSystem::current();
  if (!input || action.empty()) return;
  input->setVirtualAction(action, {1.0f, 0.0f});
  held_ = true;
}

void OnScreenButton::onPointerUp(Vec2) { release(); }

void OnScreenButton::onDeactivated() {
  // A button hidden under a finger (a menu opening) must not leave its action held.
  release();
  Selectable::onDeactivated();
}

void OnScreenButton::release() {
  if (!held_) return;
  held_ = false;
  if (InputSystem* input = InputSystem::current()) input->setVirtualAction(action, {});
}

} // namespace duskrun
