/*
 * Runs a controller's state machine for one object: it advances play time, sends clip events, runs
 * state hooks, chooses transitions and writes the result to sprites, transforms and alpha.
 * current_ is the playing state and next_ the one being faded to; when a fade ends, next_ takes
 * the place of current_. The first state is entered lazily by ensureStarted, on the first step or
 * state query, or by play. Hooks and events may call back into the animator, so the order of the
 * steps matters.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/SpriteFrameTarget.h"
#include "engine/core/AlphaTarget.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace duskrun {
namespace {

[[maybe_unused]] const bool kModeNames = registerEnum<AnimatorUpdateMode>(
    {{"Normal", AnimatorUpdateMode::Normal}, {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});

enum HookPhase { kEnter, kUpdate, kExit };

} // namespace

// The path is stored first, so setController finds it filled and does not replace it with the
// controller's own.
void Animator::setControllerPath(std::string path) {
  controllerPath_ = std::move(path);
  setController(controllerPath_.empty() ? nullptr : AnimatorController::load(controllerPath_));
}

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
  // Must run before the swap, because the hooks are given the state's name and length from the old
  // controller.
  if (controller_ && started_ && current_.state >= 0) runHooks(current_.state, kExit, current_);
  controller_ = std::move(controller);
  if (controller_ && controllerPath_.empty()) controllerPath_ = controller_->resourcePath;
  hooks_.clear();
  values_.clear();
  started_ = false;
  reset();
}

// Puts parameters back to their defaults and builds new hook objects, but runs no exit hooks and
// enters no state; ensureStarted or play does that later. Clearing shownSprite_ makes the next
// apply set the sprite again.
void Animator::reset() {
  current_ = {};
  next_ = {};
  transition_ = nullptr;
  transitionIndex_ = -1;
  transitionElapsed_ = 0.0;
  shownSprite_ = nullptr;
  started_ = false;
  if (!controller_) return;
  values_.assign(controller_->parameters.size(), Value{});
  for (size_t i = 0; i < values_.size(); ++i) {
    const AnimatorParameter& p = controller_->parameters[i];
    values_[i].f = p.defaultFloat;
    values_[i].i = p.defaultInt;
    values_[i].b = p.defaultBool;
  }
  auto& registry = TypeRegistry::instance();
  hooks_.clear();
  hooks_.resize(controller_->states.size());
  for (size_t s = 0; s < controller_->states.size(); ++s) {
    for (const StateHookDef& def : controller_->states[s].hooks) {
      // Hooks are created per animator, so objects that share a controller do not share hook
      // state.
      auto made = def.type->create();
      auto* hook = dynamic_cast<StateHook*>(made.get());
      if (!hook) continue;
      // made keeps the object until the cast has succeeded; an object of another type is dropped
      // with it. From here owned holds it.
      made.release();
      std::unique_ptr<StateHook> owned(hook);
      FieldContext context;
      context.file = controller_->resourcePath;
      registry.readFields(*owned, def.fields, context);
      hooks_[s].push_back(std::move(owned));
    }
  }
}

void Animator::ensureStarted() {
  if (started_ || !controller_) return;
  // Set before enter, because an enter hook may ask for currentState, which calls this method
  // again.
  started_ = true;
  int state = controller_->defaultState;
  if (!startState.empty()) {
    const int found = controller_->findState(startState);
    if (found < 0)
      logWarning(object().path(), ": animator has no start state \"", startState, "\"");
    else
      state = found;
  }
  // startTime counts only together with a startState and is a fraction of the state's length, not
  // seconds.
  enter(current_, state, startState.empty() ? 0.0 : static_cast<double>(startTime));
  apply();
}

// Shared by the setters and getters: gives the index, or -1 after a warning about an unknown name
// or a wrong type. Without a controller it gives -1 silently.
int Animator::parameter(std::string_view name, ParameterType type, const char* what) const {
  if (!controller_) return -1;
  const int index = controller_->findParameter(name);
  if (index < 0) {
    logWarning(object().path(), ": animator has no parameter \"", name, "\"");
    return -1;
  }
  const ParameterType actual = controller_->parameters[static_cast<size_t>(index)].type;
  if (actual != type) {
    logWarning(object().path(), ": animator parameter \"", name, "\" is not a ", what);
    return -1;
  }
  return index;
}

void Animator::setFloat(std::string_view name, float value) {
  if (int i = parameter(name, ParameterType::Float, "float"); i >= 0) {
    values_[static_cast<size_t>(i)].f = value;
    // Setting a value directly also drops the speed left over from damping, so a later damped call
    // starts from rest.
    values_[static_cast<size_t>(i)].velocity = 0.0f;
  }
}

void Animator::setFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  if (int i = parameter(name, ParameterType::Float, "float"); i >= 0) {
    Value& v = values_[static_cast<size_t>(i)];
    // The velocity is kept with the parameter between calls, so the smoothing carries on from one
    // frame to the next.
    v.f = smoothDamp(v.f, value, v.velocity, dampTime, deltaTime);
  }
}

void Animator::setInt(std::string_view name, int value) {
  if (int i = parameter(name, ParameterType::Int, "whole number"); i >= 0) values_[static_cast<size_t>(i)].i = value;
}

void Animator::setBool(std::string_view name, bool value) {
  if (int i = parameter(name, ParameterType::Bool, "bool"); i >= 0) values_[static_cast<size_t>(i)].b = value;
}

// Stays set until a transition that tests it starts, or until resetTrigger or reset clears it.
void Animator::setTrigger(std::string_view name) {
  if (int i = parameter(name, ParameterType::Trigger, "trigger"); i >= 0) values_[static_cast<size_t>(i)].b = true;
}

void Animator::resetTrigger(std::string_view name) {
  if (int i = parameter(name, ParameterType::Trigger, "trigger"); i >= 0) values_[static_cast<size_t>(i)].b = false;
}

float Animator::getFloat(std::string_view name) const {
  const int i = parameter(name, ParameterType::Float, "float");
  return i >= 0 ? values_[static_cast<size_t>(i)].f : 0.0f;
}

int Animator::getInt(std::string_view name) const {
  const int i = parameter(name, ParameterType::Int, "whole number");
  return i >= 0 ? values_[static_cast<size_t>(i)].i : 0;
}

// Triggers can be read here as well. They are looked for first, because parameter would warn that
// a trigger is not a bool.
bool Animator::getBool(std::string_view name) const {
  if (!controller_) return false;
  const int i = controller_->findParameter(name);
  if (i >= 0 && controller_->parameters[static_cast<size_t>(i)].type == ParameterType::Trigger)
    return values_[static_cast<size_t>(i)].b;
  const int b = parameter(name, ParameterType::Bool, "bool");
  return b >= 0 ? values_[static_cast<size_t>(b)].b : false;
}

bool Animator::hasParameter(std::string_view name) const {
  return controller_ && controller_->findParameter(name) >= 0;
}

double Animator::lengthOf(int state) const {
  const auto& clip = def(state).clip;
  // A state without a clip (or with an empty one) counts as one second long.
  return clip && clip->length > 0.0 ? clip->length : 1.0;
}

// Whole loops are kept: 2.5 is halfway through the third. lengthOf falls back to 1, so this does
// not divide by zero.
double Animator::normalized(const Playing& p, double time) const { return time / lengthOf(p.state); }

AnimatorStateInfo Animator::info(const Playing& p) const {
  AnimatorStateInfo out;
  if (!controller_ || p.state < 0) return out;
  const AnimatorStateDef& d = def(p.state);
  out.name = d.name;
  out.tag = d.tag;
  out.index = p.state;
  out.length = lengthOf(p.state);
  out.loop = d.clip ? d.clip->loop : true;
  out.normalizedTime = normalized(p, p.time);
  return out;
}

// Asking for the state before the first step enters the start state, with its hooks and first
// sprite, hence the cast.
AnimatorStateInfo Animator::currentState() const {
  const_cast<Animator*>(this)->ensureStarted();
  return info(current_);
}

AnimatorStateInfo Animator::nextState() const { return isInTransition() ? info(next_) : AnimatorStateInfo{}; }

// Turns the fraction into seconds, so 0.5 in a clip of 2 seconds starts at 1. The fresh flag lets
// the first advance include events lying exactly at the start. Hooks run last, when p is filled
// in.
void Animator::enter(Playing& p, int state, double normalizedTime) {
  p.state = state;
  p.time = normalizedTime * lengthOf(state);
  p.previousTime = p.time;
  p.fresh = true;
  // reset leaves the counter alone, so each visit gets a new number even when the same state is
  // entered again.
  p.entry = ++entries_;
  runHooks(state, kEnter, p);
}

void Animator::runHooks(int state, int phase, const Playing& p) {
  if (state < 0 || static_cast<size_t>(state) >= hooks_.size() || hooks_[static_cast<size_t>(state)].empty()) return;
  // Taken once before the loop, so the hooks of one call are given the same values.
  const AnimatorStateInfo stateInfo = info(p);
  for (auto& hook : hooks_[static_cast<size_t>(state)]) {
    if (phase == kEnter)
      hook->onStateEnter(*this, stateInfo);
    else if (phase == kUpdate)
      hook->onStateUpdate(*this, stateInfo);
    else
      hook->onStateExit(*this, stateInfo);
  }
}

// Cuts to a state at once, restarting it if it is already playing. An unknown name gives a warning
// and leaves the playing state as it is.
void Animator::play(std::string_view stateName, float normalizedTime) {
  if (!controller_) {
    logWarning(object().path(), ": animator has no controller to play \"", stateName, "\"");
    return;
  }
  const int state = controller_->findState(stateName);
  if (state < 0) {
    logWarning(object().path(), ": animator has no state \"", stateName, "\"");
    return;
  }
  // Before the first start there is nothing to exit, and marking it started here means that the
  // default state is never entered.
  if (!started_) {
    started_ = true;
  } else {
    if (isInTransition()) runHooks(next_.state, kExit, next_);
    runHooks(current_.state, kExit, current_);
  }
  // The fade is cleared before enter, so that enter hooks do not find the old one still running.
  transition_ = nullptr;
  transitionIndex_ = -1;
  next_ = {};
  enter(current_, state, normalizedTime);
  apply();
}

// Moves p by delta times the state's speed and sends the clip events passed on the way. Hooks and
// transitions are left to step.
void Animator::advance(Playing& p, float delta) {
  const AnimatorStateDef& d = def(p.state);
  float rate = d.speed;
  if (d.speedParameter >= 0) rate *= values_[static_cast<size_t>(d.speedParameter)].f;
  const bool includeStart = p.fresh;
  p.fresh = false;
  p.previousTime = p.time;
  p.time += static_cast<double>(delta) * static_cast<double>(rate);
  // Moving backwards sends no events. Standing still gets through, so an event at the start point
  // is sent even with a delta of 0.
  if (!d.clip || p.time < p.previousTime) return;
  // Events may switch state or switch the object off; stop as soon as either happens.
  const std::uint64_t entry = p.entry;
  const double from = p.previousTime;
  const double to = p.time;
  const Playing* self = &p;
  d.clip->forEachEvent(from, to, includeStart, [&](const ClipEvent& e) {
    // An event may play another state into this same Playing. The entry number reveals that even
    // if it is the same state again, and the remaining events of the old visit are dropped.
    if (self->entry != entry || !isActiveAndEnabled()) return;
    // A message that reaches nobody is logged once per function name, not on every loop of the
    // clip.
    if (object().sendMessage(e.function, e.argument) == 0 &&
        std::find(unanswered_.begin(), unanswered_.end(), e.function) == unanswered_.end()) {
      unanswered_.push_back(e.function);
      logWarning(object().path(), ": animation event \"", e.function, "\" of clip \"", d.clip->name,
                 "\" reaches no component");
    }
  });
  // Restore the fresh flag's effect on exit-time checks of this step.
  if (includeStart) p.previousTime = from - 1e-12;
}

// All conditions must hold, so an empty list passes. Triggers are only read here; startTransition
// clears them, so a transition that is turned down does not use them up.
bool Animator::conditionsHold(const StateTransition& t) const {
  for (const TransitionCondition& c : t.conditions) {
    const Value& v = values_[static_cast<size_t>(c.parameter)];
    const ParameterType type = controller_->parameters[static_cast<size_t>(c.parameter)].type;
    const float number = type == ParameterType::Int ? static_cast<float>(v.i) : v.f;
    bool ok = false;
    switch (c.mode) {
    case ConditionMode::Greater:
      ok = number > c.threshold;
      break;
    case ConditionMode::Less:
      ok = number < c.threshold;
      break;
    case ConditionMode::Equals:
      ok = number == c.threshold;
      break;
    case ConditionMode::NotEquals:
      ok = number != c.threshold;
      break;
    case ConditionMode::If:
      ok = v.b;
      break;
    case ConditionMode::IfNot:
      ok = !v.b;
      break;
    }
    if (!ok) return false;
  }
  return true;
}

// Tests whether the last advance passed the exit point, that is, whether it lies after a and at or
// before b. On the first step after entering, advance moves previousTime back by a hair, so an
// exit point exactly at the start counts too.
bool Animator::exitTimeReached(const StateTransition& t, const Playing& source) const {
  const double a = normalized(source, source.previousTime);
  const double b = normalized(source, source.time);
  const double exit = t.exitTime;
  if (b < a) return false;
  // From 1 up the exit point is a single moment in unwrapped time: 2.5 is passed once, halfway
  // through the third loop.
  if (exit >= 1.0) return a < exit && exit <= b;
  // Below 1 the exit point comes round in every loop: the first one after a.
  double k = std::max(0.0, std::floor(a - exit) + 1.0);
  // With exit 0.25 and a move from 0.8 to 1.3, k is 1 and 1.25 lies within the move, so it is
  // reached. This line steps back one loop when rounding made k one too high.
  if (k > 0.0 && (k - 1.0) + exit > a) k -= 1.0;
  return k + exit <= b;
}

// Compares unwrapped time with the first event of that name, so in a looping clip it stays true
// after the first pass. A missing clip or event counts as passed, so it does not block the
// transition.
bool Animator::playedPast(const std::string& event, const Playing& source) const {
  const auto& clip = def(source.state).clip;
  if (!clip) return true;
  for (const ClipEvent& e : clip->events)
    if (e.function == event) return source.time >= e.time;
  return true;
}

// Returns the first transition in the list that passes every test, so the list order is the
// priority.
const StateTransition* Animator::pick(const std::vector<StateTransition>& list, const Playing& source,
                                      bool anyState) const {
  for (const StateTransition& t : list) {
    if (anyState) {
      // Without this a condition that stays true would restart the playing state on every step.
      if (t.destination == current_.state && !isInTransition() && !t.canTransitionToSelf) continue;
      // The fade to that state is already running and would otherwise begin again on every step.
      if (isInTransition() && t.destination == next_.state) continue;
    }
    if (t.hasExitTime && !exitTimeReached(t, anyState ? current_ : source)) continue;
    if (!t.afterEvent.empty() && !playedPast(t.afterEvent, source)) continue;
    if (!conditionsHold(t)) continue;
    return &t;
  }
  return nullptr;
}

// current_ remains the source of a new fade, also when a running one is cut short; next_ is then
// exited and filled anew.
void Animator::startTransition(const StateTransition& t) {
  // The triggers this transition tested are used up by it.
  for (const TransitionCondition& c : t.conditions)
    if (controller_->parameters[static_cast<size_t>(c.parameter)].type == ParameterType::Trigger)
      values_[static_cast<size_t>(c.parameter)].b = false;
  if (isInTransition()) {
    // Cutting into a cross-fade: the state it was fading to is left unfinished.
    runHooks(next_.state, kExit, next_);
    transition_ = nullptr;
    transitionIndex_ = -1;
  }
  // Without a duration there is no fade: the old state is exited first, then the new one takes
  // over current_ directly.
  if (t.duration <= 0.0f) {
    runHooks(current_.state, kExit, current_);
    enter(current_, t.destination, t.offset);
    return;
  }
  enter(next_, t.destination, t.offset);
  // Points into the controller's own lists, so it must not outlive the controller; setController
  // clears it through reset.
  transition_ = &t;
  transitionIndex_ = t.destination;
  transitionElapsed_ = 0.0;
}

// The order is time and events, end of a fade, update hooks, choice of transition, and output. At
// most one transition is started per step.
void Animator::step(float deltaSeconds) {
  if (!controller_) return;
  ensureStarted();
  const float delta = deltaSeconds * speed;

  advance(current_, delta);
  // The events just sent may have switched the object off or taken the controller away, and the
  // code below needs both.
  if (!isActiveAndEnabled() || !controller_) return;
  if (isInTransition()) {
    advance(next_, delta);
    if (!isActiveAndEnabled()) return;
    // The fade runs on the animator's speed as well: a duration of 0.3 at speed 2 ends after 0.15
    // seconds.
    transitionElapsed_ += static_cast<double>(delta);
    if (transitionElapsed_ >= static_cast<double>(transition_->duration)) {
      runHooks(current_.state, kExit, current_);
      // The target keeps the time and entry number it gathered during the fade, so it plays on
      // without a jump and its enter hooks do not run twice.
      current_ = next_;
      next_ = {};
      transition_ = nullptr;
      transitionIndex_ = -1;
    }
  }
  runHooks(current_.state, kUpdate, current_);
  if (isInTransition()) runHooks(next_.state, kUpdate, next_);

  // Transitions from any state go first and may cut into a fade, whatever interruption the running
  // transition allows.
  const StateTransition* chosen = pick(controller_->anyStateTransitions, current_, true);
  if (!chosen && !isInTransition()) {
    chosen = pick(def(current_.state).transitions, current_, false);
  } else if (!chosen && transition_) {
    // Decides whose transitions may cut into the fade. If neither flag is set, nothing is picked
    // here and the fade runs on.
    const InterruptionSource source = transition_->interruption;
    const bool fromCurrent = source == InterruptionSource::Current || source == InterruptionSource::CurrentThenNext ||
                             source == InterruptionSource::NextThenCurrent;
    const bool fromNext = source == InterruptionSource::Next || source == InterruptionSource::CurrentThenNext ||
                          source == InterruptionSource::NextThenCurrent;
    // NextThenCurrent asks the target state's list first and the old state's only if that finds
    // nothing; CurrentThenNext does the reverse.
    const bool nextFirst = source == InterruptionSource::Next || source == InterruptionSource::NextThenCurrent;
    const Playing next = next_;
    if (nextFirst && fromNext) chosen = pick(def(next.state).transitions, next, false);
    if (!chosen && fromCurrent) chosen = pick(def(current_.state).transitions, current_, false);
    if (!chosen && fromNext && !nextFirst) chosen = pick(def(next.state).transitions, next, false);
    // The fade already leads to this state, so starting it again would only set it back.
    if (chosen && chosen->destination == next.state) chosen = nullptr;
  }
  if (chosen) startTransition(*chosen);
  // Comes after the transition, so a state entered in this step is already shown in the same
  // frame.
  apply();
}

// Sprite and curves come from one state only. With a duration of 0.2 the output changes over once
// 0.1 seconds of the fade have passed.
void Animator::apply() {
  if (!controller_ || current_.state < 0) return;
  // Sprites cannot blend: a cross-fade shows the state that weighs more.
  const bool showNext =
      isInTransition() && transition_ && transitionElapsed_ * 2.0 >= static_cast<double>(transition_->duration);
  const Playing& shown = showNext ? next_ : current_;
  const auto& clip = def(shown.state).clip;
  if (!clip) return;
  const double local = clip->localTime(shown.time);
  // Compares addresses within the clip's key list, so the target is told only when another key
  // comes up.
  if (const SpriteRef* sprite = clip->spriteAt(local); sprite && sprite != shownSprite_) {
    // The target found last time is reused through its handle, and a new search is made only if
    // that yields nothing.
    auto* target = dynamic_cast<SpriteFrameTarget*>(target_.get());
    if (!target) {
      target = object().getComponent<SpriteFrameTarget>();
      if (auto* asComponent = dynamic_cast<Component*>(target)) target_ = asComponent->handle();
    }
    if (target) {
      target->setAnimatedSprite(*sprite);
      // Remembered only after a target took it, so an object without one is searched again on the
      // next call.
      shownSprite_ = sprite;
    }
  }
  for (const ClipCurve& curve : clip->curves) {
    // The child is looked up by path on each call, so children may come and go; a missing one is
    // skipped.
    SceneObject* node = curve.path.empty() ? &object() : object().find(curve.path);
    if (!node) continue;
    const float v = curve.curve.evaluate(static_cast<float>(local));
    Transform& t = node->transform();
    switch (curve.property) {
    case ClipProperty::PositionX:
      t.setLocalPosition({v, t.localPosition().y});
      break;
    case ClipProperty::PositionY:
      t.setLocalPosition({t.localPosition().x, v});
      break;
    case ClipProperty::ScaleX:
      t.setLocalScale({v, t.localScale().y});
      break;
    case ClipProperty::ScaleY:
      t.setLocalScale({t.localScale().x, v});
      break;
    case ClipProperty::Rotation:
      t.setLocalRotation(v);
      break;
    case ClipProperty::Active:
      // The object itself is left out: switched off, it would no longer be stepped, and no curve
      // could switch it on again.
      if (node != &object() && node->activeSelf() != (v > 0.5f)) node->setActive(v > 0.5f);
      break;
    case ClipProperty::Alpha:
      for (const auto& component : node->components())
        if (auto* target = dynamic_cast<AlphaTarget*>(component.get())) target->setAnimatedAlpha(v);
      break;
    }
  }
}

// Without keepStateOnDisable, switching on starts over with default parameters. With it, state,
// time and parameters carry on where they stopped.
void Animator::onActivated() {
  if (!keepStateOnDisable) reset();
  AnimationSystem::add(*this);
}

void Animator::onDeactivated() { AnimationSystem::remove(*this); }

// May follow onDeactivated, since removing an animator that is not listed does nothing.
void Animator::onDestroyed() { AnimationSystem::remove(*this); }

DUSKRUN_COMPONENT(Animator) {
  // The controller is a property, not a plain field, so that setting its path also loads it and
  // resets the animator.
  type.property("controller", &Animator::controllerPath, &Animator::setControllerPath)
      .field("speed", &Animator::speed)
      .field("updateMode", &Animator::updateMode)
      .field("keepStateOnDisable", &Animator::keepStateOnDisable)
      .field("startState", &Animator::startState)
      .field("startTime", &Animator::startTime)
      .operation("PlayState", &Animator::playState);
}

} // namespace duskrun
