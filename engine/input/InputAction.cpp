/*
 * Turns the reading an action gets each evaluation into phase changes and callbacks. evaluate
 * compares the reading with value_ and pressed_, then goes by type: buttons and values pass
 * through press and release, pass-through actions go straight to fire, which sets the phase and
 * calls the listeners. Handlers run inside fire and may disable the action, so state is stored
 * before firing and enabled_ is checked again afterwards. enable and holdUntilReleased use
 * ignoreHeld to set a baseline or wait flag, which evaluate consults before reporting a control
 * that was already held.
 */
#include "engine/input/InputAction.h"

#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputSystem.h"

namespace duskrun {

const char* phaseName(InputActionPhase phase) {
  switch (phase) {
  case InputActionPhase::Disabled: return "Disabled";
  case InputActionPhase::Waiting: return "Waiting";
  case InputActionPhase::Started: return "Started";
  case InputActionPhase::Performed: return "Performed";
  case InputActionPhase::Cancelled: return "Cancelled";
  }
  return "?";
}

bool InputActionContext::readButton() const {
  const InputSystem* system = InputSystem::current();
  // Without a current input system the threshold is 0.5. The comparison is inclusive and uses the
  // vector's length, so (0.3, 0.4), of length 0.5, counts as pressed in principle.
  const float point = system ? system->settings().pressPoint : 0.5f;
  return value.length() >= point;
}

InputAction::InputAction(InputActionMap& map, std::string name, InputActionType type, std::string controlType,
                         bool initialStateCheck)
    : map_(map), name_(std::move(name)), type_(type), controlType_(std::move(controlType)),
      initialStateCheck_(initialStateCheck) {}

std::string InputAction::fullName() const { return map_.name() + "/" + name_; }

namespace {
std::int64_t currentFrame() {
  const InputSystem* system = InputSystem::current();
  return system ? system->frame() : 0;
}
} // namespace

// disable leaves the frame stamps in place, so the enabled_ test is what hides them on a disabled
// action. They start at -1 so that frame 0 does not match an action that has not fired.
bool InputAction::wasPressedThisFrame() const { return enabled_ && pressedFrame_ == currentFrame(); }
bool InputAction::wasReleasedThisFrame() const { return enabled_ && releasedFrame_ == currentFrame(); }
bool InputAction::wasPerformedThisFrame() const { return enabled_ && performedFrame_ == currentFrame(); }

void InputAction::enable() {
  // A repeated call must not reset a press under way, or its cancelled callback would be lost.
  if (enabled_) return;
  enabled_ = true;
  phase_ = InputActionPhase::Waiting;
  value_ = {};
  reading_ = {};
  pressed_ = false;
  waitForRelease_ = false;
  waitForChange_ = false;
  if (initialStateCheck_) return; // the next evaluation reports what is held now
  if (InputSystem* system = InputSystem::current()) ignoreHeld(system->readAction(*this));
}

void InputAction::holdUntilReleased() {
  // A press already under way ends with its own release.
  if (!enabled_ || pressed_) return;
  if (InputSystem* system = InputSystem::current()) ignoreHeld(system->readAction(*this));
}

void InputAction::ignoreHeld(const InputReading& now) {
  if (now.magnitude() <= 0.0f) return;
  if (type_ == InputActionType::Button) {
    // Any reading above zero sets the flag, even one below the press point. With a press point of
    // 0.5, a trigger resting at 0.2 clears it on the next evaluation, which itself fires nothing.
    waitForRelease_ = true;
  } else {
    // The held value becomes the baseline that evaluate compares against. readValue returns it
    // meanwhile, although pressed_ stays false and no callback has run.
    value_ = now.value;
    reading_ = now;
    waitForChange_ = true;
  }
}

bool InputAction::setBindingPath(int binding, int part, const std::string& path) {
  if (binding < 0 || binding >= static_cast<int>(bindings_.size())) return false;
  InputBinding& b = bindings_[binding];
  InputControlPath control;
  // Parsing into a local first means a bad path leaves the binding as it was; path and control
  // change together.
  if (!InputControlPath::parse(path, control)) return false;
  if (part < 0) {
    // A composite has no control of its own, only parts. The reverse mistake, a part index on a
    // plain binding, fails the range check below because its part list is empty.
    if (b.isComposite()) return false;
    b.path = path;
    b.control = control;
    return true;
  }
  if (part >= static_cast<int>(b.parts.size())) return false;
  b.parts[part].path = path;
  b.parts[part].control = control;
  return true;
}

void InputAction::disable() {
  if (!enabled_) return;
  const bool inProgress = phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
  if (inProgress && type_ != InputActionType::PassThrough) {
    reading_ = {};
    // enabled_, value_ and pressed_ still hold the old state while handlers run, but the context
    // carries a zero value and no control. fire sets the phase to Cancelled first, so a handler
    // that calls disable again does not cancel twice.
    fire(cancelled, InputActionPhase::Cancelled, {}, InputSystem::current() ? InputSystem::current()->time() : 0.0);
  }
  enabled_ = false;
  phase_ = InputActionPhase::Disabled;
  value_ = {};
  reading_ = {};
  pressed_ = false;
}

void InputAction::fire(Event<const InputActionContext&>& event, InputActionPhase phase, Vec2 value, double time) {
  phase_ = phase;
  InputActionContext context;
  context.action = this;
  context.phase = phase;
  context.value = value;
  context.control = reading_.control;
  context.layout = reading_.layout;
  context.device = reading_.device;
  context.time = time;
  event.invoke(context);
}

void InputAction::evaluate(const InputReading& reading, double time, std::int64_t frame) {
  if (!enabled_) return;
  const float magnitude = reading.magnitude();
  const InputSystem* system = InputSystem::current();
  const float pressPoint = system ? system->settings().pressPoint : 0.5f;

  if (type_ == InputActionType::PassThrough) {
    const bool down = controlType_ == "Button" ? magnitude >= pressPoint : magnitude > 0.0f;
    // This also covers a control held at enable time: ignoreHeld stored its value in value_, so
    // nothing fires until it differs. waitForChange_ is not consulted for this type.
    if (reading.value == value_) return;
    if (down && !pressed_) pressedFrame_ = frame;
    if (!down && pressed_) releasedFrame_ = frame;
    pressed_ = down;
    value_ = reading.value;
    reading_ = reading;
    performedFrame_ = frame;
    fire(performed, InputActionPhase::Performed, value_, time);
    // Without the check, a handler that disabled the action would have its Disabled phase
    // overwritten.
    if (enabled_) phase_ = InputActionPhase::Waiting;
    return;
  }

  if (type_ == InputActionType::Button) {
    const bool down = magnitude >= pressPoint;
    if (waitForRelease_) {
      // The release that ends the wait is swallowed; the next press is the first one reported.
      if (!down) waitForRelease_ = false;
      return;
    }
    if (down && !pressed_) {
      press(reading, time, frame);
    } else if (!down && pressed_) {
      // The cancel carries the actual reading, for example 0.3 under a press point of 0.5, whereas
      // a Value action cancels with zero.
      release(reading.value, time, frame);
    } else if (down) {
      // Going from 0.6 to 0.9 while held updates readValue without a callback, and reading_ keeps
      // the control that began the press.
      value_ = reading.value;
    }
    return;
  }

  // Value.
  if (waitForChange_) {
    if (reading.value == value_) return;
    waitForChange_ = false;
    // Starting again from zero makes the change look like leaving rest: held (1, 0) turning into
    // (0, 1) fires started and performed, while turning into (0, 0) fires nothing.
    value_ = {};
  }
  const bool actuated = magnitude > 0.0f;
  if (actuated && !pressed_) {
    press(reading, time, frame);
  } else if (actuated && reading.value != value_) {
    value_ = reading.value;
    reading_ = reading;
    performedFrame_ = frame;
    fire(performed, InputActionPhase::Performed, value_, time);
  } else if (!actuated && pressed_) {
    release({}, time, frame);
  }
}

void InputAction::press(const InputReading& reading, double time, std::int64_t frame) {
  pressed_ = true;
  value_ = reading.value;
  reading_ = reading;
  pressedFrame_ = frame;
  performedFrame_ = frame;
  fire(started, InputActionPhase::Started, value_, time);
  // A started handler may have disabled the action: then its cancel was sent.
  if (enabled_ && pressed_) fire(performed, InputActionPhase::Performed, value_, time);
}

void InputAction::release(Vec2 cancelValue, double time, std::int64_t frame) {
  pressed_ = false;
  value_ = {};
  releasedFrame_ = frame;
  fire(cancelled, InputActionPhase::Cancelled, cancelValue, time);
  // Cleared only after firing, so the cancelled callback can still name the control that was let
  // go.
  reading_ = {};
  if (enabled_) phase_ = InputActionPhase::Waiting;
}

} // namespace duskrun
