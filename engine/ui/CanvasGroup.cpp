/*
 * Answers how groups affect an object by walking from it up through its parents. Alphas multiply
 * along the way, while a single refusing group settles the other two questions at once. Disabled
 * groups are skipped, and nothing is cached, so a changed field counts from the next query.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/SceneObject.h"

namespace duskrun {

DUSKRUN_COMPONENT(CanvasGroup) {
  type.field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

// Two groups at 0.5 give 0.25; with no groups the result is 1.
float CanvasGroup::alphaAt(const SceneObject& object) {
  float a = 1.0f;
  for (const SceneObject* o = &object; o; o = o->parent())
    for (CanvasGroup* g : o->getComponents<CanvasGroup>())
      if (g->enabled()) a *= clamp01(g->alpha);
  return a;
}

bool CanvasGroup::interactableAt(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent())
    for (CanvasGroup* g : o->getComponents<CanvasGroup>())
      if (g->enabled() && !g->interactable) return false;
  return true;
}

bool CanvasGroup::blocksRaycastsAt(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent())
    for (CanvasGroup* g : o->getComponents<CanvasGroup>())
      if (g->enabled() && !g->blocksRaycasts) return false;
  return true;
}

} // namespace duskrun
