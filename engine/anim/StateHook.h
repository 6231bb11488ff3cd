#pragma once
// Behaviour attached to a state of an animator's state machine: entered, every frame
// while the state plays, exited. A hook class registers by name next to its class,
//
//   DUSKRUN_STATE_HOOK(AttackStateHook) { type.field("index", &AttackStateHook::index); }
//
// and a controller's state lists it with its fields: {"type": "AttackStateHook", "index": 2}.
// Every animator gets its own instances, so a hook may keep per-object data.
#include "engine/core/Reflected.h"
#include "engine/core/TypeRegistry.h"

#include <string>

namespace duskrun {

class Animator;

struct AnimatorStateInfo {
  std::string name;
  std::string tag;
  // Play time over the clip's length: 0 at the start, 1 at the end of the first
  // pass, 2.5 half way through the third loop.
  double normalizedTime = 0.0;
  double length = 0.0;
  bool loop = true;
  int index = -1;
  bool isName(std::string_view n) const { return name == n; }
  bool isTag(std::string_view t) const { return tag == t; }
};

class StateHook : public Reflected {
public:
  virtual void onStateEnter(Animator& animator, const AnimatorStateInfo& state) {
    (void)animator;
    (void)state;
  }
  virtual void onStateUpdate(Animator& animator, const AnimatorStateInfo& state) {
    (void)animator;
    (void)state;
  }
  virtual void onStateExit(Animator& animator, const AnimatorStateInfo& state) {
    (void)animator;
    (void)state;
  }
};

} // namespace duskrun
