/*
 * Adds a share of the turn scaled by frame time, so the rate does not follow the frame rate.
 */
#include "demo/Spinner.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace duskrun {

DUSKRUN_COMPONENT(Spinner) { type.field("degreesPerSecond", &Spinner::degreesPerSecond); }

void Spinner::onUpdate() {
  transform().setLocalRotation(transform().localRotation() + degreesPerSecond * Time::deltaTime());
}

} // namespace duskrun
