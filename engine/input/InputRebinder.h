#pragma once
// Interactive rebinding: waits for the next key, mouse button or gamepad control of
// the kind of device the slot belongs to and binds it.
//
//   start(slot)  -> Listening: every action is held still, input only comes here
//     cancel control (Escape, the pad's start)  -> Cancelled
//     no control in time (real seconds)         -> TimedOut
//     refused control (another kind of device, mouse movement, a stick under the
//       threshold, a stick for a button, a control never taken)  -> still Listening
//     a control no other action of the map uses -> Bound, bound and stored at once
//     a control another action of the map (or one that runs with it) uses -> Conflict
//   Conflict: swap() (the others get the slot's old control) -> Bound; cancel()
//
// Only a press that starts while listening counts, so the button that opened the
// listening does not bind itself. A composite ("WASD") started whole is listened for
// part by part (up, down, left, right); each part is stored as it is bound, and a
// cancel keeps the parts already done. The control that ends a rebind is ignored by
// every action until it is let go.
#include "engine/core/Math.h"
#include "engine/input/InputBindingSlot.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace duskrun {

class InputDevice;
class InputSystem;

enum class RebindStatus { Idle, Listening, Conflict, Bound, Cancelled, TimedOut };
const char* rebindStatusName(RebindStatus status);

class InputRebinder {
public:
  using Callback = std::function<void(const InputRebinder&)>;

  explicit InputRebinder(InputSystem& system) : system_(system) {}

  // Starts listening for the slot (a plain binding, a composite part, or a whole
  // composite with part -1). `onChange` hears every change of status. A rebind under
  // way is cancelled first. False, with nothing started, for a slot no player binds.
  bool start(const InputBindingSlot& slot, Callback onChange = {});
  RebindStatus status() const { return status_; }
  bool listening() const { return status_ == RebindStatus::Listening; }
  // The slot being bound (a composite's current part while walking it).
  const InputBindingSlot& slot() const { return slot_; }
  // The control that was pressed (Conflict, Bound).
  const std::string& candidate() const { return candidate_; }
  // The other bindings that hold the candidate (Conflict).
  const std::vector<InputBindingSlot>& conflicts() const { return conflicts_; }
  // The last control turned down while listening, and why.
  const std::string& lastRefused() const { return refused_; }
  const std::string& refusedBecause() const { return refusedWhy_; }

  // In Conflict: binds the candidate and gives the others the slot's old control.
  void swap();
  // Listening or Conflict: leaves every binding as it is.
  void cancel();

  // The input system's hooks: every control change of a connected device, and the
  // start of each frame's input turn (real time).
  void controlChanged(const InputDevice& device, const std::string& control, Vec2 before, Vec2 after);
  void tick(double now);

private:
  void listen(double now);
  void take(const std::string& path);
  void refuse(const std::string& path, std::string why);
  // Binds the candidate; walks on to a composite's next part.
  void bound();
  void finish(RebindStatus status);
  void notify();
  bool alive() const { return alive_ && *alive_; }

  InputSystem& system_;
  RebindStatus status_ = RebindStatus::Idle;
  InputBindingSlot slot_;
  bool walking_ = false;
  std::shared_ptr<bool> alive_;
  double deadline_ = 0.0;
  std::string candidate_;
  std::vector<InputBindingSlot> conflicts_;
  std::string refused_;
  std::string refusedWhy_;
  Callback onChange_;
};

} // namespace duskrun
