#pragma once
// A button's or toggle's look by picture: one frame of an art sheet per state (normal,
// highlighted, pressed, selected, disabled) shown in the selectable's image, so a
// pad player sees the selected button drawn lit rather than tinted. A state without
// a frame shows the normal one.
#include "engine/anim/SpriteSheet.h"
#include "engine/core/Component.h"
#include "engine/ui/Selectable.h"

namespace duskrun {

class UIImage;

class UISpriteSwap : public Component, public SelectableLook {
public:
  SpriteRef normal;
  SpriteRef highlighted;
  SpriteRef pressed;
  SpriteRef selected;
  SpriteRef disabled;

  const SpriteRef& frameFor(SelectionState state) const;
  void showLook(SelectionState state) override;
  void onCreated() override;
};

} // namespace duskrun
