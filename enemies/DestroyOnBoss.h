#pragma once
// What a stage clears away once its boss fight is readied (the walls and props of the
// way in, a crowd that would stand in the fight): listed in the scene, destroyed when
// the stage controller beside it readies the fight.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <vector>

namespace duskrun {

class DestroyOnBoss : public Component {
public:
  std::vector<Handle<SceneObject>> destroylist;

  void DestroyAll();
};

} // namespace duskrun
