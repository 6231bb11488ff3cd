/*
 * Projects a world point through the main camera into canvas units, then converts it to an
 * anchored position. This is repeated in late update, and placeAt runs it at once so that a new
 * point does not wait a frame.
 */
#include "stage/WorldAnchor.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace duskrun {

DUSKRUN_COMPONENT(WorldAnchor) { type.field("worldpoint", &WorldAnchor::worldpoint); }

void WorldAnchor::placeAt(Vec2 point) {
  worldpoint = point;
  onLateUpdate();
}

void WorldAnchor::onLateUpdate() {
  auto* rect = getComponent<RectTransform>();
  const Canvas* canvas = object().getComponentInParent<Canvas>();
  const Camera* camera = Camera::main();
  if (!rect || !canvas || !camera) return;
  const Vec2 target = canvas->fromReference(camera->worldToScreen(worldpoint + transform().localPosition()));
  // The anchored position that puts the pivot on the point, inside the parent's rectangle.
  const SceneObject* parent = object().parent();
  const RectTransform* parentRect = parent ? parent->getComponent<RectTransform>() : nullptr;
  const UIRect area = parentRect ? parentRect->rect() : canvas->rect();
  // On one axis, with an area from 0 to 100, anchors 0.25 and 0.75, pivot 0.5 and target 80, a0 is
  // 25, a1 is 75 and the result is 80 - 25 - 25 = 30.
  const Vec2 a0 = area.min + Vec2::scale(rect->anchorMin, area.size);
  const Vec2 a1 = area.min + Vec2::scale(rect->anchorMax, area.size);
  rect->anchoredPosition = target - a0 - Vec2::scale(a1 - a0, rect->pivot);
}

} // namespace duskrun
