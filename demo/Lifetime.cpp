/*
 * Starts a sequence on activation that waits the given seconds, then asks the world to destroy the
 * object.
 */
#include "demo/Lifetime.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace duskrun {

DUSKRUN_COMPONENT(Lifetime) { type.field("seconds", &Lifetime::seconds); }

void Lifetime::onActivated() { startSequence(expire()); }

Sequence Lifetime::expire() {
  co_await waitSeconds(seconds);
  object().world().destroy(&object());
}

} // namespace duskrun
