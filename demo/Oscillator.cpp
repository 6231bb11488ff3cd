/*
 * Moves its object vertically on a sine wave about the local position it had on activation.
 */
#include "demo/Oscillator.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <cmath>

namespace duskrun {

DUSKRUN_COMPONENT(Oscillator) {
  type.field("amplitude", &Oscillator::amplitude).field("period", &Oscillator::period).field("bounces", &Oscillator::bounces);
}

void Oscillator::onActivated() {
  origin_ = transform().localPosition();
  startSequence(bob());
}

Sequence Oscillator::bob() {
  float phase = 0.0f;
  while (true) {
    co_await nextStep();
    const float before = phase;
    // The floor of 0.01 keeps a zero period from dividing by zero and a negative one from running
    // backwards.
    phase += Time::fixedDeltaTime() / std::max(0.01f, period);
    if (std::floor(before + 0.25f) != std::floor(phase + 0.25f)) ++bounces;
    transform().setLocalPosition(origin_ + Vec2{0.0f, amplitude * std::sin(phase * 2.0f * kPi)});
  }
}

} // namespace duskrun
