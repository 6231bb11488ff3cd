#include "world/Mover.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <cmath>

namespace duskrun {

DUSKRUN_COMPONENT(Mover) {
  // A duration of 0 or less would leave the platform standing where it was placed.
  type.field("travel", &Mover::travel)
      .field("duration", &Mover::duration,
             [](const float& seconds) -> const char* {
               return std::isfinite(seconds) && seconds > 0.0f ? nullptr : "must be above 0 seconds";
             })
      .field("phase", &Mover::phase);
}

void Mover::onCreated() {
  start_ = transform().position();
  elapsed_ = static_cast<double>(phase) * 2.0 * static_cast<double>(duration);
}

Vec2 Mover::offsetAt(double t) const {
  if (duration <= 0.0f) return {};
  // 0 -> 1 -> 0 over a round trip, eased like a pendulum.
  const double cycle = std::fmod(t / (2.0 * static_cast<double>(duration)), 1.0);
  const float amount = static_cast<float>(0.5 - 0.5 * std::cos(cycle * 2.0 * 3.14159265358979323846));
  return {travel.x * amount, travel.y * amount};
}

void Mover::onFixedUpdate() {
  elapsed_ += Engine::current().time().fixedDeltaTime;
  const Vec2 goal = start_ + offsetAt(elapsed_);
  // Moved by code, not by velocity: whatever rides it as a child keeps its place on
  // it, where a velocity would carry the rider twice (friction and the hierarchy).
  transform().setPosition(goal);
}

} // namespace duskrun
