#pragma once
// Placement of a UI element inside its parent's rectangle: anchors (fractions of the
// parent, bottom-left 0,0), a pivot (fraction of its own size), the pivot's offset
// from the anchors and the size beyond the anchors' span. The canvas lays every
// element out before input and drawing; rect() is the result, in canvas units.
#include "engine/core/Component.h"
#include "engine/ui/UIRect.h"

namespace duskrun {

class RectTransform : public Component {
public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100.0f, 100.0f};

  // The rectangle this element takes inside `parent`.
  UIRect computeRect(const UIRect& parent) const;
  const UIRect& rect() const { return rect_; }
  void setRect(const UIRect& r) { rect_ = r; }
  // Sets the size along both axes so the element is exactly this big (anchors kept).
  void setSizeWithCurrentAnchors(Vec2 size, const UIRect& parent);

private:
  UIRect rect_{};
};

} // namespace duskrun
