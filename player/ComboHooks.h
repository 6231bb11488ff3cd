#pragma once
// The combo's state hooks: attached to the states of the hero's animation machine,
// they turn a buffered attack press into the next step's trigger. C1 sits on the
// states a combo starts from, C2 on the first attack states, C3 on the second and C4
// on the third.
#include "engine/anim/StateHook.h"

namespace duskrun {

class PlayerMotor;

class C1Behaviour : public StateHook {
public:
  bool ignoreair = false;
  void onStateEnter(Animator& animator, const AnimatorStateInfo& state) override;
  void onStateUpdate(Animator& animator, const AnimatorStateInfo& state) override;
};

class C2Behaviour : public StateHook {
public:
  bool ignoreair = false;
  void onStateEnter(Animator& animator, const AnimatorStateInfo& state) override;
  void onStateUpdate(Animator& animator, const AnimatorStateInfo& state) override;
};

class C3Behaviour : public StateHook {
public:
  bool ignoreair = false;
  void onStateEnter(Animator& animator, const AnimatorStateInfo& state) override;
  void onStateUpdate(Animator& animator, const AnimatorStateInfo& state) override;
};

class C4Behaviour : public StateHook {
public:
  void onStateEnter(Animator& animator, const AnimatorStateInfo& state) override;
  void onStateUpdate(Animator& animator, const AnimatorStateInfo& state) override;
};

} // namespace duskrun
