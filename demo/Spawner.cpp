/*
 * Calls Spawn by name every interval seconds, each call placing one template copy at a random
 * offset and rotation.
 */
#include "demo/Spawner.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace duskrun {

DUSKRUN_COMPONENT(Spawner) {
  type.field("spawn", &Spawner::spawn)
      .field("interval", &Spawner::interval)
      .field("spread", &Spawner::spread)
      .field("limit", &Spawner::limit)
      .field("spawned", &Spawner::spawned)
      .operation("Spawn", &Spawner::Spawn);
}

void Spawner::onActivated() { scheduleRepeating("Spawn", interval, interval); }

void Spawner::Spawn() {
  // The schedule ends itself: once spawned reaches a limit of 10, the next call cancels it.
  if (!spawn || spawned >= limit) return cancelScheduled("Spawn");
  Random& random = Engine::current().random();
  InstantiateOptions options;
  options.position = transform().position() + Vec2{random.range(-spread, spread), random.range(0.0f, spread)};
  options.rotation = static_cast<float>(random.range(0, 360));
  // A copy that could not be made is not counted.
  if (instantiate(object().world(), *spawn.get(), options)) ++spawned;
}

} // namespace duskrun
