/*
 * Keeps one list of switched-on animators and steps them in that order each time animate runs.
 * Each animator stores its own position in the list as registryIndex_, with a negative value
 * meaning it is not listed, so repeated add or remove calls do nothing.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/SystemRegistry.h"

namespace duskrun {
namespace {

std::vector<Animator*>& registry() {
  static std::vector<Animator*> list;
  return list;
}

} // namespace

void AnimationSystem::add(Animator& animator) {
  if (animator.registryIndex_ >= 0) return;
  auto& list = registry();
  animator.registryIndex_ = static_cast<int>(list.size());
  list.push_back(&animator);
}

void AnimationSystem::remove(Animator& animator) {
  if (animator.registryIndex_ < 0) return;
  auto& list = registry();
  // Keep the order: animators that were switched on earlier still step first.
  list.erase(list.begin() + animator.registryIndex_);
  // Later entries have moved down one place, so their stored positions must follow.
  for (size_t i = static_cast<size_t>(animator.registryIndex_); i < list.size(); ++i)
    list[i]->registryIndex_ = static_cast<int>(i);
  animator.registryIndex_ = -1;
}

const std::vector<Animator*>& AnimationSystem::active() { return registry(); }

void AnimationSystem::stepAll(float deltaSeconds, float unscaledDeltaSeconds) {
  // A snapshot: events may switch animators on or off while we walk.
  thread_local std::vector<Animator*> snapshot;
  snapshot = registry();
  for (Animator* animator : snapshot) {
    // An earlier animator's events may have switched this one off since the copy was taken. One
    // switched on meanwhile is not in the copy and waits for the next pass.
    if (animator->registryIndex_ < 0 || !animator->isActiveAndEnabled()) continue;
    animator->step(animator->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaledDeltaSeconds : deltaSeconds);
  }
}

void AnimationSystem::animate(float deltaSeconds, float unscaledDeltaSeconds) {
  stepAll(deltaSeconds, unscaledDeltaSeconds);
}

DUSKRUN_SYSTEM(AnimationSystem, 300) { return std::make_unique<AnimationSystem>(); }

} // namespace duskrun
