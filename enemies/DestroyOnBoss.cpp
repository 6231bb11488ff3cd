/*
 * Walks a list of scene-object handles and asks each live object's own world to destroy it,
 * leaving the list itself as it was.
 */
#include "enemies/DestroyOnBoss.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace duskrun {

DUSKRUN_COMPONENT(DestroyOnBoss) {
  type.field("destroylist", &DestroyOnBoss::destroylist).operation("DestroyAll", &DestroyOnBoss::DestroyAll);
}

void DestroyOnBoss::DestroyAll() {
  // Anything already gone is simply passed over.
  for (const Handle<SceneObject>& listed : destroylist)
    if (SceneObject* doomed = listed.get()) doomed->world().destroy(doomed);
}

} // namespace duskrun
