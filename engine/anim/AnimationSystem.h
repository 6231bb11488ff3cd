#pragma once
// Steps every active animator once per frame, in the animate phase, in the order
// they were switched on (so the same scene always animates in the same order).
#include "engine/core/EngineSystem.h"

#include <vector>

namespace duskrun {

class Animator;

class AnimationSystem : public EngineSystem {
public:
  void animate(float deltaSeconds, float unscaledDeltaSeconds) override;

  // Every animator that is on, for the system and for benchmarks.
  static void add(Animator& animator);
  static void remove(Animator& animator);
  static const std::vector<Animator*>& active();
  static void stepAll(float deltaSeconds, float unscaledDeltaSeconds);
};

} // namespace duskrun
