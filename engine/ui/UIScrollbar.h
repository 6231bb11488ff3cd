#pragma once
// A scroll bar: a value from 0 to 1 shown by a handle that slides along the bar and
// takes `size` of its length. Dragging the pointer moves the handle; navigation along
// the bar's axis steps the value, and navigation across it (or past either end)
// moves the selection on as for any other element.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace duskrun {

enum class ScrollbarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class UIScrollbar : public Selectable {
public:
  // The handle's rectangle, a child of the bar's sliding area; its anchors are set
  // from the value.
  Handle<RectTransform> handleRect;
  ScrollbarDirection direction = ScrollbarDirection::BottomToTop;
  // 0 or 1: any value; from 2: only that many evenly spaced values.
  int numberOfSteps = 0;
  // The step of one navigation press when the value is continuous.
  float navigationStep = 0.1f;
  Event<float> onValueChanged;

  float value() const { return value_; }
  void setValue(float value);
  void setValueWithoutNotify(float value);
  float size() const { return size_; }
  void setSize(float size);

  bool horizontal() const {
    return direction == ScrollbarDirection::LeftToRight || direction == ScrollbarDirection::RightToLeft;
  }
  bool onMove(MoveDirection direction) override;
  void onPointerDown(Vec2 canvasPoint) override;
  void onPointerDrag(Vec2 canvasPoint) override;
  void onCreated() override;

private:
  float snapped(float value) const;
  void placeHandle();
  float value_ = 0.0f;
  float size_ = 0.2f;
  // Where on the handle the pointer took it, so grabbing it does not make it jump.
  float grabOffset_ = 0.0f;
};

} // namespace duskrun
