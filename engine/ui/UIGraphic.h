#pragma once
// Base of everything a canvas shows (images, texts). The colour is multiplied by the
// tint a selectable puts on its target graphic and by the alpha of canvas groups
// above. Raycast targets catch the pointer: the topmost one under it decides what is
// pressed, so a plain panel image blocks the buttons behind it.
#include "engine/core/AlphaTarget.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace duskrun {

class RectTransform;

class UIGraphic : public Component, public AlphaTarget {
public:
  Color color{};
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  // Set every frame by the selectable that uses this graphic for its looks.
  Color tint{};

  // The colour it is drawn in under canvas groups of this alpha.
  Color drawColor(float alpha) const;
  // A clip's alpha curve fades the colour, unless a canvas group on the object fades
  // it already.
  void setAnimatedAlpha(float alpha) override;
};

} // namespace duskrun
