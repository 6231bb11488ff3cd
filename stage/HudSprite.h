#pragma once
// Shows one frame of an art sheet in the UI image on the same object: HUD art lives in
// the sheets ("ui/bar/hp"), UI images take an image file and a rectangle of it.
#include "engine/anim/SpriteSheet.h"
#include "engine/core/Component.h"

namespace duskrun {

class UIImage;

class HudSprite : public Component {
public:
  SpriteRef frame;

  void onCreated() override;
};

} // namespace duskrun
