#pragma once
// The pieces of the touch stick: its own rectangle (anchored from the screen's
// lower-left corner, in pixels), the knob inside it and the two images, hidden while
// no finger holds the stick.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace duskrun {

class RectTransform;
class UIImage;

class FloatingJoystick : public Component {
public:
  Handle<RectTransform> joystickobj;
  Handle<RectTransform> knob;
  Handle<UIImage> joysticksprite;
  Handle<UIImage> knobsprite;
  // The knob's offset over its reach while a finger holds the stick; the stick feeds
  // it to the Move action so the hero's per-frame read sees the finger.
  Vec2 deflection{};

  void onCreated() override;
  void showImages(bool shown);
};

} // namespace duskrun
