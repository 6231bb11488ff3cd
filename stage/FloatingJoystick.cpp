/*
 * Finds the touch stick's own rectangle and switches its two images together.
 */
#include "stage/FloatingJoystick.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"

namespace duskrun {

DUSKRUN_COMPONENT(FloatingJoystick) {
  type.field("knob", &FloatingJoystick::knob)
      .field("joysticksprite", &FloatingJoystick::joysticksprite)
      .field("knobsprite", &FloatingJoystick::knobsprite);
}

void FloatingJoystick::onCreated() {
  // Looked up on the same object, so it is not a registered field.
  joystickobj = getComponent<RectTransform>();
  // Shown only while a finger holds it.
  showImages(false);
}

void FloatingJoystick::showImages(bool shown) {
  // Only the images are switched; the objects stay active, and a missing image is skipped.
  if (joysticksprite) joysticksprite->setEnabled(shown);
  if (knobsprite) knobsprite->setEnabled(shown);
}

} // namespace duskrun
