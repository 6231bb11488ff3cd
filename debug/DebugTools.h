#pragma once
// Gives the running stage the tools for trying the game out (the hit-box key), so no
// content names them and a build that leaves this folder out has none.
#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"

namespace duskrun {

class StageControl;

class DebugTools : public EngineSystem {
public:
  // After the frame's updates: a stage that appeared this frame gets its tools.
  void frameEnded() override;

private:
  Handle<StageControl> equipped_;
};

} // namespace duskrun
