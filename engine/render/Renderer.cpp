#include "engine/render/Renderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"

namespace duskrun {

void Renderer::onActivated() { RenderSystem::addRenderer(*this); }

void Renderer::onDeactivated() {
  RenderSystem::removeRenderer(*this);
  // Only this renderer switched off: the rest of its object still listens and should
  // hear that it can no longer be seen. When the whole object goes, nobody is left to
  // tell; either way it says so again when it comes back into view.
  const bool wasVisible = visible_;
  visible_ = false;
  if (!wasVisible || !object().activeInHierarchy()) return;
  for (Renderer* sibling : object().getComponents<Renderer>())
    if (sibling != this && sibling->visible_) return;
  RenderSystem::tellVisibility(object(), false);
}

void Renderer::onDestroyed() { RenderSystem::removeRenderer(*this); }

DrawKey Renderer::drawKey() const {
  if (sortingIndex_ < 0 || sortingName_ != sortingLayer) {
    sortingName_ = sortingLayer;
    sortingIndex_ = SortingLayers::index(sortingLayer);
  }
  DrawKey key;
  key.space = DrawSpace::World;
  key.sortingLayer = sortingIndex_;
  key.order = sortingOrder;
  key.cullLayer = object().layer();
  return key;
}

DUSKRUN_COMPONENT(Renderer) {
  type.field("sortingLayer", &Renderer::sortingLayer).field("sortingOrder", &Renderer::sortingOrder);
}

} // namespace duskrun
