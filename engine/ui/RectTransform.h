#pragma once
// Placement of a UI element inside its parent's rectangle: anchors (fractions of the
// parent, bottom-left 0,0), a pivot (fraction of its own size), the pivot's offset
// from the anchors and the size beyond the anchors' span. The canvas lays every
// element out before input and drawing; rect() is the result, in canvas units.
// The object's local position moves the element on from there and its local scale
// grows it (and everything below it) about its pivot, so animation clips that move
// or scale an object move and scale UI elements too.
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
  // The same inside a parent drawn at `parentScale`, moved by `offset` (in the
  // parent's units) and scaled by `scale` about the pivot.
  UIRect computeRect(const UIRect& parent, Vec2 parentScale, Vec2 offset, Vec2 scale) const;
  const UIRect& rect() const { return rect_; }
  void setRect(const UIRect& r) { rect_ = r; }
  // The scale it is drawn at: its own times every element's above it (texts size by it).
  Vec2 drawScale() const { return drawScale_; }
  void setLayout(const UIRect& r, Vec2 drawScale) {
    rect_ = r;
    drawScale_ = drawScale;
  }
  // Sets the size along both axes so the element is exactly this big (anchors kept).
  void setSizeWithCurrentAnchors(Vec2 size, const UIRect& parent);

private:
  UIRect rect_{};
  Vec2 drawScale_{1.0f, 1.0f};
};

} // namespace duskrun
