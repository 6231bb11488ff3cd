#pragma once
// The one object of the stage scene: places the chosen stage's template, whose
// controller takes over. Started straight into a stage from the command line, it
// also makes the game manager the title scene would have made.
#include "engine/core/Component.h"

namespace duskrun {

class StageInstantiate : public Component {
public:
  void onCreated() override;
};

} // namespace duskrun
