/*
 * Registers the upgrade view's shared state and derives from the block panel whether input is held
 * back.
 */
#include "shell/UpgradeManager.h"

#include "engine/core/SceneObject.h"
#include "shell/HomeManager.h"

namespace duskrun {

DUSKRUN_COMPONENT(UpgradeManager) {
  type.field("homeManager", &UpgradeManager::homeManager)
      .field("inprocess", &UpgradeManager::inprocess)
      .field("block", &UpgradeManager::block);
}

bool UpgradeManager::blocked() const {
  const SceneObject* panel = block.get();
  // A hidden parent also counts as not blocked, as does no panel.
  return panel && panel->activeInHierarchy();
}

} // namespace duskrun
