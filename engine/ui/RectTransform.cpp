#include "engine/ui/RectTransform.h"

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
  const Vec2 pivotAt = Vec2::lerp(a0, a1, 0.0f) + Vec2::scale(a1 - a0, pivot) + anchoredPosition;
  return {pivotAt - Vec2::scale(size, pivot), size};
}

void RectTransform::setSizeWithCurrentAnchors(Vec2 size, const UIRect& parent) {
  sizeDelta = size - Vec2::scale(anchorMax - anchorMin, parent.size);
}

} // namespace duskrun
