/*
 * Forwards a component's requests for sequences and scheduled calls to the world of its object,
 * which does the timing and bookkeeping. Until object_ is set, most calls do nothing and queries
 * answer false, but transform() requires an object. Named operations go through the type registry
 * instead.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace duskrun {

// Handles share this token, which outlives the component, so they can tell that it is gone.
Component::~Component() { life_->alive = false; }

Transform& Component::transform() const { return object_->transform(); }

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is changed first, so the world sees the new state; setting the same value again tells
  // it nothing.
  if (object_) object_->world().componentEnabledChanged(*this);
}

SequenceId Component::startSequence(Sequence sequence) {
  if (!object_ || !isActiveAndEnabled() || destroyRequested_) {
    // A sequence on an inactive component could never be stopped by deactivation.
    logWarning("sequence not started: \"", object_ ? object_->name() : std::string("?"), "\" is inactive");
    return 0;
  }
  return object_->world().startSequence(*this, std::move(sequence));
}

void Component::stopSequence(SequenceId id) {
  // Id 0 is what a refused startSequence returns, so it can be passed here without a check.
  if (object_ && id) object_->world().stopSequence(*this, id);
}

void Component::stopAllSequences() {
  if (object_) object_->world().stopAllSequences(*this);
}

bool Component::isRunning(SequenceId id) const { return object_ && id && object_->world().isRunning(id); }

void Component::schedule(std::string_view operation, float delaySeconds) {
  if (object_) object_->world().schedule(*this, operation, delaySeconds, 0.0f);
}

void Component::scheduleRepeating(std::string_view operation, float delaySeconds, float intervalSeconds) {
  // schedule passes an interval of 0 for a single call, so 0 or less is raised to 0.0001 seconds
  // here to stay a repeating one.
  if (object_) object_->world().schedule(*this, operation, delaySeconds, intervalSeconds > 0 ? intervalSeconds : 0.0001f);
}

void Component::cancelScheduled(std::string_view operation) {
  if (object_) object_->world().cancelScheduled(*this, operation);
}

void Component::cancelAllScheduled() {
  // The empty name stands for all of this component's scheduled calls.
  if (object_) object_->world().cancelScheduled(*this, {});
}

bool Component::isScheduled(std::string_view operation) const {
  return object_ && object_->world().isScheduled(*this, operation);
}

bool Component::call(std::string_view operation, const OpArg& arg) {
  // Neither enabled state nor activity is checked here, so a disabled component can be called too.
  return TypeRegistry::instance().call(*this, operation, arg);
}

} // namespace duskrun
