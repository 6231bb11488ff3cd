#pragma once
// Plays an animator controller on its object: parameters, the current state and
// cross-fades, clip events sent to the object's components, sprite frames shown on
// the object's SpriteFrameTarget (its sprite renderer) and clip curves on its children.
// The animation system steps every active animator in the animate phase.
#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateHook.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace duskrun {

class SpriteFrameTarget;

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Component {
public:
  float speed = 1.0f;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  // Keep state and parameters when the object is switched off and on again; by
  // default an animator starts over from its default state (pooled objects).
  bool keepStateOnDisable = false;
  // Where it starts instead of the controller's default state (and at what
  // normalised time), so a crowd playing one controller need not move in step.
  std::string startState;
  float startTime = 0.0f;

  // --- the controller ------------------------------------------------------------------
  std::string controllerPath() const { return controllerPath_; }
  void setControllerPath(std::string path);
  void setController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  // --- parameters ------------------------------------------------------------------------
  void setFloat(std::string_view name, float value);
  // Eases the parameter towards `value`, reaching it in about `dampTime` seconds, by
  // `deltaTime` seconds of easing (call it every frame with the frame time).
  void setFloat(std::string_view name, float value, float dampTime, float deltaTime);
  void setInt(std::string_view name, int value);
  void setBool(std::string_view name, bool value);
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  float getFloat(std::string_view name) const;
  int getInt(std::string_view name) const;
  bool getBool(std::string_view name) const;
  bool hasParameter(std::string_view name) const;

  // --- states ----------------------------------------------------------------------------
  AnimatorStateInfo currentState() const;
  // The state a running cross-fade leads to (index -1 when none runs).
  AnimatorStateInfo nextState() const;
  bool isInTransition() const { return transitionIndex_ >= 0; }
  // Switches to a state at once (no cross-fade), at a normalised time.
  void play(std::string_view stateName, float normalizedTime = 0.0f);
  // Operation form for clips and scheduled calls.
  void playState(const std::string& stateName) { play(stateName); }

  // One step; the animation system calls it with the frame's scaled or real time.
  void step(float deltaSeconds);

  void onActivated() override;
  void onDeactivated() override;
  void onDestroyed() override;

private:
  struct Playing {
    int state = -1;
    double time = 0.0;
    double previousTime = 0.0;
    // Events at the entry time itself are due on the first step.
    bool fresh = true;
    // Counts entries, so an event that restarts the very state it belongs to ends
    // the walk over the old pass's events.
    std::uint64_t entry = 0;
  };
  struct Value {
    float f = 0.0f;
    int i = 0;
    bool b = false;
    float velocity = 0.0f;
  };

  int parameter(std::string_view name, ParameterType type, const char* what) const;
  void reset();
  void ensureStarted();
  const AnimatorStateDef& def(int state) const { return controller_->states[static_cast<size_t>(state)]; }
  double lengthOf(int state) const;
  AnimatorStateInfo info(const Playing& p) const;
  double normalized(const Playing& p, double time) const;
  void advance(Playing& p, float delta);
  bool conditionsHold(const StateTransition& t) const;
  bool exitTimeReached(const StateTransition& t, const Playing& source) const;
  // Whether `source` has played past the first `event` of its clip (a clip without it
  // never holds a transition back).
  bool playedPast(const std::string& event, const Playing& source) const;
  const StateTransition* pick(const std::vector<StateTransition>& list, const Playing& source, bool anyState) const;
  void startTransition(const StateTransition& t);
  void enter(Playing& p, int state, double normalizedTime);
  void runHooks(int state, int phase, const Playing& p);
  void apply();

  std::string controllerPath_;
  std::shared_ptr<const AnimatorController> controller_;
  std::vector<Value> values_;
  // Hook instances by state.
  std::vector<std::vector<std::unique_ptr<StateHook>>> hooks_;
  Playing current_;
  Playing next_;
  const StateTransition* transition_ = nullptr;
  int transitionIndex_ = -1;
  double transitionElapsed_ = 0.0;
  const SpriteRef* shownSprite_ = nullptr;
  Handle<Component> target_;
  bool started_ = false;
  int registryIndex_ = -1;
  std::uint64_t entries_ = 0;
  // Event names that reached no component, reported once per animator.
  std::vector<std::string> unanswered_;

  friend class AnimationSystem;
};

} // namespace duskrun
