// Frames of art sheets come with the animation module; a build without it has tints only.
#ifdef DUSKRUN_UI_ANIMATES

#include "engine/ui/UISpriteSwap.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIImageFrame.h"

namespace duskrun {

DUSKRUN_COMPONENT(UISpriteSwap) {
  type.field("normal", &UISpriteSwap::normal)
      .field("highlighted", &UISpriteSwap::highlighted)
      .field("pressed", &UISpriteSwap::pressed)
      .field("selected", &UISpriteSwap::selected)
      .field("disabled", &UISpriteSwap::disabled);
}

const SpriteRef& UISpriteSwap::frameFor(SelectionState state) const {
  const SpriteRef* chosen = &normal;
  switch (state) {
  case SelectionState::Highlighted:
    chosen = &highlighted;
    break;
  case SelectionState::Pressed:
    chosen = &pressed;
    break;
  case SelectionState::Selected:
    chosen = &selected;
    break;
  case SelectionState::Disabled:
    chosen = &disabled;
    break;
  case SelectionState::Normal:
    break;
  }
  // A state with no frame of its own falls back to normal: with only normal and pressed set,
  // Highlighted gives normal. When normal is unset too, that empty reference is returned, so
  // callers must accept one.
  return *chosen ? *chosen : normal;
}

// A selectable on the same object decides which graphic gets the frame; without one, a graphic on
// this object is used. If that graphic is not a UIImage, the cast passes null to showFrame.
void UISpriteSwap::showLook(SelectionState state) {
  const Selectable* owner = getComponent<Selectable>();
  UIGraphic* graphic = owner ? owner->graphic() : getComponent<UIGraphic>();
  showFrame(dynamic_cast<UIImage*>(graphic), frameFor(state));
}

void UISpriteSwap::onCreated() { showLook(SelectionState::Normal); }

} // namespace duskrun

#endif
