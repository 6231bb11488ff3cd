/*
 * Waits for the player to press a control and binds it to a slot. start() arms it,
 * controlChanged() filters what the devices report, and take() either goes straight to bound() or
 * waits in Conflict for swap() or cancel(). For a whole composite, bound() moves to the next part
 * and listens again. The callback hears each change of status. The slots point at actions that may
 * go away, so controlChanged(), swap() and tick() test alive() before reading them.
 */
#include "engine/input/InputRebinder.h"

#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputBindingOverrides.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"

#include <algorithm>

namespace duskrun {
namespace {

bool listed(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The d-pad is left out: its directions come in as buttons such as "dpad/up" and go through the
// press test.
bool isStick(const std::string& layout, const std::string& control) {
  return layout == "Gamepad" && (control == "leftStick" || control == "rightStick");
}

} // namespace

const char* rebindStatusName(RebindStatus status) {
  switch (status) {
  case RebindStatus::Idle:
    return "Idle";
  case RebindStatus::Listening:
    return "Listening";
  case RebindStatus::Conflict:
    return "Conflict";
  case RebindStatus::Bound:
    return "Bound";
  case RebindStatus::Cancelled:
    return "Cancelled";
  case RebindStatus::TimedOut:
    return "TimedOut";
  }
  return "?";
}

bool InputRebinder::start(const InputBindingSlot& slot, Callback onChange) {
  // The running rebind ends first, so its own callback hears Cancelled before it is replaced. That
  // happens even if the new slot is then turned down.
  if (status_ == RebindStatus::Listening || status_ == RebindStatus::Conflict) cancel();
  InputBindingSlot target = slot;
  const bool whole = slot.part < 0 && slot.isComposite();
  if (whole) target.part = 0;
  if (!target.valid() || target.kind() == InputDeviceKind::None) return false;
  slot_ = target;
  walking_ = whole;
  alive_ = slot.action->map().asset().aliveFlag();
  onChange_ = std::move(onChange);
  candidate_.clear();
  conflicts_.clear();
  refused_.clear();
  refusedWhy_.clear();
  listen(system_.time());
  return true;
}

void InputRebinder::listen(double now) {
  status_ = RebindStatus::Listening;
  deadline_ = now + system_.settings().rebindTimeout;
  candidate_.clear();
  conflicts_.clear();
  notify();
}

void InputRebinder::controlChanged(const InputDevice& device, const std::string& control, Vec2 before, Vec2 after) {
  if (!listening()) return;
  if (!alive()) return finish(RebindStatus::Cancelled);
  const InputSettings& settings = system_.settings();
  const std::string path = "<" + device.layout() + ">/" + control;
  // The pointer and the wheel move all the time; they are never a choice.
  if (device.layout() == "Mouse" && (control == "position" || control == "delta" || control == "scroll")) return;
  if (isStick(device.layout(), control)) {
    const float threshold = settings.rebindStickThreshold;
    if (after.length() < threshold) {
      if (after.length() > 0.0f) refuse(path, "the stick moved less than the threshold");
      return;
    }
    // Only the crossing counts: with a threshold of 0.5, going from 0.3 to 0.6 is a choice and
    // from 0.6 to 0.9 is not. Buttons follow the same rule with pressPoint, so one already held
    // has to be let go first.
    if (before.length() >= threshold) return;
  } else if (before.x >= settings.pressPoint || after.x < settings.pressPoint) {
    return;
  }
  // Tested before the device kind, so a cancel key on the keyboard also ends the rebind of a
  // gamepad slot.
  if (listed(settings.rebindCancel, path)) return finish(RebindStatus::Cancelled);
  if (deviceKindOf(device.layout()) != slot_.kind())
    return refuse(path, std::string("this binding is for the ") + deviceKindName(slot_.kind()));
  if (listed(settings.rebindRefused, path)) return refuse(path, "this control is kept for the game");
  std::string candidate = path;
  // A stick binding takes the whole d-pad when one of its directions is pressed.
  if (slot_.takesStick() && control.rfind("dpad/", 0) == 0) candidate = "<Gamepad>/dpad";
  std::string why;
  if (!InputBindingOverrides::fits(slot_, candidate, &why)) return refuse(path, why);
  take(candidate);
}

// Leaves status and deadline alone, so the player can try another control in the time that is
// left.
void InputRebinder::refuse(const std::string& path, std::string why) {
  refused_ = path;
  refusedWhy_ = std::move(why);
}

void InputRebinder::take(const std::string& path) {
  candidate_ = path;
  conflicts_.clear();
  // Choosing the control the slot already has changes nothing, so no conflicts are looked for.
  if (path != slot_.path()) {
    InputAction& self = *slot_.action;
    const auto& with = system_.settings().rebindConflictsWith;
    auto runsWith = [&](const InputAction& a, const InputAction& b) {
      auto it = with.find(a.map().name());
      return it != with.end() && listed(it->second, b.fullName());
    };
    self.map().asset().forEachAction([&](InputAction& other) {
      // An action in another map matters only if rebindConflictsWith links the two; the link may
      // be listed under either map, so both directions are asked.
      if (&other.map() != &self.map() && !runsWith(self, other) && !runsWith(other, self)) return;
      for (const InputBindingSlot& s : InputBindingSlot::of(other))
        if (!(s == slot_) && s.path() == path) conflicts_.push_back(s);
    });
  }
  if (conflicts_.empty()) return bound();
  status_ = RebindStatus::Conflict;
  // The dialog that asks swap or cancel is driven by the actions again.
  system_.holdHeldControls();
  notify();
}

void InputRebinder::swap() {
  if (status_ != RebindStatus::Conflict) return;
  if (!alive()) return finish(RebindStatus::Cancelled);
  // A copy, since path() returns a reference into the binding. If Jump on space takes L from Fire,
  // Fire gets space here and bound() then gives L to Jump.
  const std::string old = slot_.path();
  for (const InputBindingSlot& other : conflicts_) system_.bindingOverrides().bind(other, old);
  conflicts_.clear();
  bound();
}

void InputRebinder::cancel() {
  if (status_ == RebindStatus::Listening || status_ == RebindStatus::Conflict) finish(RebindStatus::Cancelled);
}

void InputRebinder::bound() {
  if (candidate_ != slot_.path()) system_.bindingOverrides().bind(slot_, candidate_);
  // With four parts, finishing part 2 leads on to part 3, and finishing part 3 ends the walk.
  if (walking_ && slot_.part + 1 < slot_.partCount()) {
    status_ = RebindStatus::Bound;
    notify();
    // The callback may have started or cancelled something else.
    if (status_ != RebindStatus::Bound || !walking_) return;
    ++slot_.part;
    listen(system_.time());
    return;
  }
  finish(RebindStatus::Bound);
}

void InputRebinder::finish(RebindStatus status) {
  // The state is settled before notify(), so the callback can call start() at once.
  status_ = status;
  walking_ = false;
  system_.holdHeldControls();
  notify();
}

void InputRebinder::tick(double now) {
  if (status_ != RebindStatus::Listening && status_ != RebindStatus::Conflict) return;
  if (!alive()) return finish(RebindStatus::Cancelled);
  // Only listening times out; a conflict waits for an answer however long it takes.
  if (listening() && now >= deadline_) finish(RebindStatus::TimedOut);
}

void InputRebinder::notify() {
  if (!onChange_) return;
  // A copy: the callback may start another rebind, which replaces it.
  Callback callback = onChange_;
  callback(*this);
}

} // namespace duskrun
