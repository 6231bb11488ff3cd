#pragma once
// Alpha and input for a whole subtree: every graphic below is drawn with the alpha
// of all groups above it; a group that is not interactable makes every selectable
// below it refuse input; one that does not block raycasts lets pointers through.
#include "engine/core/AlphaTarget.h"
#include "engine/core/Component.h"

namespace duskrun {

class CanvasGroup : public Component, public AlphaTarget {
public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;

  // Products over this object and its ancestors' groups.
  static float alphaAt(const SceneObject& object);
  static bool interactableAt(const SceneObject& object);
  static bool blocksRaycastsAt(const SceneObject& object);

  // A clip's alpha curve fades the whole panel.
  void setAnimatedAlpha(float value) override { alpha = value; }
};

} // namespace duskrun
