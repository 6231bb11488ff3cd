/*
 * Works out a UI element's rectangle from its parent's. The anchors become two points inside the
 * parent, their span plus sizeDelta gives the size, and the pivot point fixes where that size
 * sits. Both computeRect overloads return the result without storing it, while
 * setSizeWithCurrentAnchors turns the plain size formula round and writes sizeDelta.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace duskrun {

DUSKRUN_COMPONENT(RectTransform) {
  type.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
}

UIRect RectTransform::computeRect(const UIRect& parent) const {
  const Vec2 a0 = parent.min + Vec2::scale(anchorMin, parent.size);
  const Vec2 a1 = parent.min + Vec2::scale(anchorMax, parent.size);
  const Vec2 size = (a1 - a0) + sizeDelta;
  // With a parent 200 wide from x 0, anchors 0 and 1, pivot 0.5 and sizeDelta -20, the width is
  // 180, the pivot lands at 100 and the left edge at 100 - 90 = 10.
  const Vec2 pivotAt = Vec2::lerp(a0, a1, 0.0f) + Vec2::scale(a1 - a0, pivot) + anchoredPosition;
  return {pivotAt - Vec2::scale(size, pivot), size};
}

UIRect RectTransform::computeRect(const UIRect& parent, Vec2 parentScale, Vec2 offset, Vec2 scale) const {
  const Vec2 a0 = parent.min + Vec2::scale(anchorMin, parent.size);
  const Vec2 a1 = parent.min + Vec2::scale(anchorMax, parent.size);
  // A mirrored element keeps its rectangle: UI pictures are not drawn flipped.
  const Vec2 grow{std::fabs(scale.x), std::fabs(scale.y)};
  // The anchor span is taken from the parent's rectangle as it stands, so only sizeDelta is
  // multiplied by parentScale; the element's own scale then applies to both.
  const Vec2 size = Vec2::scale((a1 - a0) + Vec2::scale(sizeDelta, parentScale), grow);
  const Vec2 pivotAt = a0 + Vec2::scale(a1 - a0, pivot) + Vec2::scale(anchoredPosition + offset, parentScale);
  return {pivotAt - Vec2::scale(size, pivot), size};
}

void RectTransform::setSizeWithCurrentAnchors(Vec2 size, const UIRect& parent) {
  // Can go negative: 80 wide between anchors 0 and 1 in a parent 200 wide stores -120. The result
  // fits only the parent size passed in.
  sizeDelta = size - Vec2::scale(anchorMax - anchorMin, parent.size);
}

} // namespace duskrun
