#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace duskrun {

// Bobs its object up and down around where it started, one physics step at a time.
class Oscillator : public Component {
public:
  float amplitude = 1.0f;
  float period = 2.0f;
  int bounces = 0; // how many times it has passed its top

  void onActivated() override;

private:
  Sequence bob();
  Vec2 origin_{};
};

} // namespace duskrun
