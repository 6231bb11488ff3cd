#pragma once
// Keeps a UI element over a point of the stage's world, wherever the camera goes: a
// message shown above the hero stays where it was put while the hero walks on. The
// object's own local position (which the UI layout leaves alone) is added to the
// point in world units, so an animation clip can lift the element off it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace duskrun {

class WorldAnchor : public Component {
public:
  Vec2 worldpoint{};

  void placeAt(Vec2 point);
  void onLateUpdate() override;
};

} // namespace duskrun
