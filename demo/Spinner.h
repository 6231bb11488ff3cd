#pragma once
#include "engine/core/Component.h"

namespace duskrun {

// Turns its object at a steady rate; the smallest thing a demo scene can show.
class Spinner : public Component {
public:
  float degreesPerSecond = 90.0f;
  void onUpdate() override;
};

} // namespace duskrun
