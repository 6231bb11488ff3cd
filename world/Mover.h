#pragma once
// Carries an object back and forth between its start and start + travel, easing at
// the ends; the simple stand-in for moving platforms.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace duskrun {

class Mover : public Component {
public:
  Vec2 travel{6.0f, 0.0f};
  // Seconds for one way.
  float duration = 3.0f;
  // Where the cycle starts, 0..1 of a round trip.
  float phase = 0.0f;

  void onCreated() override;
  void onFixedUpdate() override;
  // Offset from the start at cycle time t (seconds).
  Vec2 offsetAt(double t) const;

private:
  Vec2 start_{};
  double elapsed_ = 0.0;
};

} // namespace duskrun
