#pragma once
// The definition of a state machine, loaded from content (format in
// engine/anim/README.md) and shared by every animator that plays it.
#include "engine/anim/AnimationClip.h"
#include "engine/core/TypeRegistry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace duskrun {

enum class ParameterType { Float, Int, Bool, Trigger };
enum class ConditionMode { Greater, Less, Equals, NotEquals, If, IfNot };
// Which transitions may cut into a running cross-fade.
enum class InterruptionSource { None, Current, Next, CurrentThenNext, NextThenCurrent };

struct AnimatorParameter {
  std::string name;
  ParameterType type = ParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

struct TransitionCondition {
  int parameter = -1;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.0f;
};

struct StateTransition {
  int destination = -1;
  std::vector<TransitionCondition> conditions;
  bool hasExitTime = false;
  // Normalised time of the source state at which the transition may start; below 1
  // it comes round in every loop.
  float exitTime = 1.0f;
  // Seconds of cross-fade; 0 switches at once.
  float duration = 0.0f;
  // Normalised time the destination starts at.
  float offset = 0.0f;
  InterruptionSource interruption = InterruptionSource::None;
  // An event of the source state's clip (its first in the clip): until the state has
  // played past it, the transition waits, and the triggers it tests stay set. Empty
  // never waits.
  std::string afterEvent;
  // Only for transitions from any state: whether it may restart the state it leads to.
  bool canTransitionToSelf = false;
};

struct StateHookDef {
  const TypeInfo* type = nullptr;
  Json fields;
};

struct AnimatorStateDef {
  std::string name;
  std::string tag;
  std::shared_ptr<const AnimationClip> clip;
  float speed = 1.0f;
  // A float parameter multiplying the speed ("AttackSpeed"); -1 for none.
  int speedParameter = -1;
  std::vector<StateTransition> transitions;
  std::vector<StateHookDef> hooks;
};

class AnimatorController {
public:
  std::string resourcePath;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorStateDef> states;
  std::vector<StateTransition> anyStateTransitions;
  int defaultState = 0;

  int findState(std::string_view name) const;
  int findParameter(std::string_view name) const;

  // Problems are reported to Content; a controller without states is refused (null).
  static std::shared_ptr<AnimatorController> parse(const Json& json, const std::string& file);
  static std::shared_ptr<const AnimatorController> load(std::string_view resourcePath);
  static void clearCache();
};

} // namespace duskrun
