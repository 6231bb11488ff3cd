#pragma once
// One action of a map ("Player/Jump"): its bindings, its phase and value, and the
// started / performed / cancelled callbacks.
//
//   Button:      press past the press point -> started, performed; release -> cancelled.
//   Value:       leaving rest -> started, performed; every change -> performed;
//                back to rest -> cancelled.
//   PassThrough: every change of value -> performed; no started or cancelled.
//
// Actions without the initial state check ignore a control already held when they
// are enabled until it is let go (or, for values, until it changes).
#include "engine/core/Event.h"
#include "engine/input/InputActionContext.h"
#include "engine/input/InputBinding.h"
#include "engine/input/InputReading.h"

#include <cstdint>
#include <string>
#include <vector>

namespace duskrun {

class InputActionMap;

enum class InputActionType { Value, Button, PassThrough };

class InputAction {
public:
  InputAction(InputActionMap& map, std::string name, InputActionType type, std::string controlType,
              bool initialStateCheck);
  InputAction(const InputAction&) = delete;
  InputAction& operator=(const InputAction&) = delete;

  const std::string& name() const { return name_; }
  // "Player/Jump".
  std::string fullName() const;
  InputActionType type() const { return type_; }
  // "Button", "Vector2", "Vector3", "Quaternion".
  const std::string& controlType() const { return controlType_; }
  bool initialStateCheck() const { return initialStateCheck_; }
  InputActionMap& map() const { return map_; }
  const std::vector<InputBinding>& bindings() const { return bindings_; }
  void addBinding(InputBinding binding) { bindings_.push_back(std::move(binding)); }
  // Points a binding (part -1) or one part of a composite at another control, as a
  // player's rebind does; false when there is no such binding or the text is not a
  // control path.
  bool setBindingPath(int binding, int part, const std::string& path);

  void enable();
  // Cancels a started action first, so listeners never miss the end of a press.
  void disable();
  bool enabled() const { return enabled_; }
  // What is held on the bindings right now is ignored until let go (values: until
  // they change), as when an action without the initial state check is enabled. Keeps
  // the key that finished a rebind from also pressing whatever it is bound to.
  void holdUntilReleased();
  InputActionPhase phase() const { return phase_; }

  Vec2 readValue() const { return enabled_ ? value_ : Vec2{}; }
  float readFloat() const { return readValue().x; }
  // Held past the press point (buttons) or off rest (values).
  bool isPressed() const { return enabled_ && pressed_; }
  bool wasPressedThisFrame() const;
  bool wasReleasedThisFrame() const;
  bool wasPerformedThisFrame() const;
  // The control behind the current value ("<Gamepad>/leftStick"), empty at rest.
  const std::string& activeControl() const { return reading_.control; }

  Event<const InputActionContext&> started;
  Event<const InputActionContext&> performed;
  Event<const InputActionContext&> cancelled;

  // The input system's turn: the strongest reading of this action's bindings now.
  void evaluate(const InputReading& reading, double time, std::int64_t frame);

private:
  void fire(Event<const InputActionContext&>& event, InputActionPhase phase, Vec2 value, double time);
  // Started then performed (buttons and values alike), and the cancel of a release.
  void press(const InputReading& reading, double time, std::int64_t frame);
  void release(Vec2 cancelValue, double time, std::int64_t frame);
  void ignoreHeld(const InputReading& now);

  InputActionMap& map_;
  std::string name_;
  InputActionType type_;
  std::string controlType_;
  bool initialStateCheck_;
  std::vector<InputBinding> bindings_;

  bool enabled_ = false;
  InputActionPhase phase_ = InputActionPhase::Disabled;
  Vec2 value_{};
  InputReading reading_;
  bool pressed_ = false;
  // Held when enabled without the initial state check: wait for a release / change.
  bool waitForRelease_ = false;
  bool waitForChange_ = false;
  std::int64_t pressedFrame_ = -1;
  std::int64_t releasedFrame_ = -1;
  std::int64_t performedFrame_ = -1;
};

} // namespace duskrun
