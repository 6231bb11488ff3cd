/*
 * Finds a graphic's rectangle component, combines its colour with the tint and the group alpha,
 * and lets a clip drive its alpha.
 */
#include "engine/ui/UIGraphic.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace duskrun {

DUSKRUN_COMPONENT(UIGraphic) {
  type.field("color", &UIGraphic::color).field("raycastTarget", &UIGraphic::raycastTarget);
}

RectTransform* UIGraphic::rectTransform() const { return object().getComponent<RectTransform>(); }

Color UIGraphic::drawColor(float alpha) const {
  // The group alpha touches only the last channel: 0.8 * 0.5 * 0.5 draws at 0.2.
  return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * alpha};
}

} // namespace duskrun

namespace duskrun {

void UIGraphic::setAnimatedAlpha(float alpha) {
  // Replaces color.a outright; the tint still multiplies it in drawColor.
  if (!object().getComponent<CanvasGroup>()) color.a = alpha;
}

} // namespace duskrun
