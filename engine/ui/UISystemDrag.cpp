/*
 * Turns moves of the pressed element into drag calls and its release into a drop. dragMove raises
 * dragging_ once the pointer is far enough from pressPoint_. endDrag acts only while that flag is
 * up, and its result tells the caller whether a drag ended.
 */
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIDragHandler.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UISystem.h"

namespace duskrun {
namespace {

UIDragHandler* dragHandlerOf(const SceneObject& object) {
  for (const auto& component : object.components())
    if (auto* handler = dynamic_cast<UIDragHandler*>(component.get()); handler && component->isActiveAndEnabled())
      return handler;
  return nullptr;
}

// Climbs from the graphic hit to the root, so the nearest enabled handler wins; a null start gives
// null.
UIDropHandler* dropHandlerAbove(const SceneObject* object) {
  for (; object; object = object->parent())
    for (const auto& component : object->components())
      if (auto* handler = dynamic_cast<UIDropHandler*>(component.get()); handler && component->isActiveAndEnabled())
        return handler;
  return nullptr;
}

} // namespace

void UISystem::dragMove(Selectable& pressed, Vec2 canvasPoint) {
  UIDragHandler* handler = dragHandlerOf(pressed.object());
  if (!handler) return;
  if (!dragging_) {
    // Squared lengths spare a root. Once begun, a drag goes on even if the pointer returns to
    // where it was pressed.
    if ((canvasPoint - pressPoint_).sqrLength() < UIDragHandler::kDragThreshold * UIDragHandler::kDragThreshold) return;
    dragging_ = true;
    handler->onBeginDrag(canvasPoint);
  }
  handler->onDrag(canvasPoint);
}

bool UISystem::endDrag(Selectable& pressed, Vec2 windowPoint) {
  if (!dragging_) return false;
  dragging_ = false;
  // The drop handler goes first, so the element dragged learns where it landed before
  // it hears the drag is over.
  const Hit hit = raycast(windowPoint);
  if (UIDropHandler* drop = dropHandlerAbove(hit.graphic ? &hit.graphic->object() : nullptr))
    drop->onDrop(pressed.object());
  // Looked up again after the drop: a handler that onDrop disabled hears no onEndDrag.
  if (UIDragHandler* handler = dragHandlerOf(pressed.object())) {
    const Canvas* canvas = pressed.object().getComponentInParent<Canvas>();
    handler->onEndDrag(canvas ? canvas->fromWindow(windowPoint) : Vec2{});
  }
  return true;
}

} // namespace duskrun
