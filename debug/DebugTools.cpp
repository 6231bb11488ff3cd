/*
 * Checks at the end of each frame for a stage other than the last one handled, and gives it a
 * HitBoxDebugKey unless it already has one.
 */
#include "debug/DebugTools.h"

#include "debug/HitBoxDebugKey.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SystemRegistry.h"
#include "stage/StageControl.h"

namespace duskrun {

DUSKRUN_SYSTEM(DebugTools, 900) { return std::make_unique<DebugTools>(); }

void DebugTools::frameEnded() {
  StageControl* stage = StageControl::INSTANCE.get();
  if (!stage || stage == equipped_.get()) return;
  equipped_ = StageControl::INSTANCE;
  if (!stage->getComponent<HitBoxDebugKey>()) stage->object().addComponent<HitBoxDebugKey>();
}

} // namespace duskrun
