#pragma once
#include "engine/core/Component.h"

namespace duskrun {

// Destroys its object a set time after it became active.
class Lifetime : public Component {
public:
  float seconds = 1.0f;
  void onActivated() override;

private:
  Sequence expire();
};

} // namespace duskrun
