#pragma once
#include "engine/assets/AssetRef.h"
#include "engine/core/Component.h"

namespace duskrun {

// Instantiates a template at random spots around itself on a repeating schedule,
// up to a limit; the demo scene's way of exercising templates, random draws,
// scheduled calls and deferred destruction together.
class Spawner : public Component {
public:
  TemplateRef spawn;
  float interval = 0.5f;
  float spread = 3.0f;
  int limit = 10;
  int spawned = 0;

  void onActivated() override;
  void Spawn();
};

} // namespace duskrun
