#pragma once
// What a pointer drag reaches. A press on an element whose object has a drag handler
// becomes a drag once the pointer has moved kDragThreshold canvas units from where it
// went down: the handler hears the drag begin, every move after it and, when the
// pointer is let go, its end; before the end, the drop handler nearest above the
// graphic under the pointer (on its object or an ancestor's) hears the drop. A drag
// that ends is never also a click.
#include "engine/core/Math.h"

namespace duskrun {

class SceneObject;

class UIDragHandler {
public:
  static constexpr float kDragThreshold = 10.0f;
  virtual ~UIDragHandler() = default;
  // Canvas units of the canvas the pressed element is on.
  virtual void onBeginDrag(Vec2 canvasPoint) = 0;
  virtual void onDrag(Vec2 canvasPoint) = 0;
  virtual void onEndDrag(Vec2 canvasPoint) = 0;
};

class UIDropHandler {
public:
  virtual ~UIDropHandler() = default;
  // `dragged` is the object of the element being dragged.
  virtual void onDrop(SceneObject& dragged) = 0;
};

} // namespace duskrun
