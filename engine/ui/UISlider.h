#pragma once
// A slider: a value between minValue and maxValue shown by a fill that grows from the
// start of the bar and a handle at its end. Dragging moves it (the scroll bar's drag);
// navigation along its axis steps it, and across it (or past either end) moves the
// selection on, so a pad player can walk a column of sliders.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIScrollbar.h"

namespace duskrun {

class UISlider : public Selectable {
public:
  // The fill's rectangle (anchored across the bar up to the value) and the handle's
  // (anchored at the value, keeping its own size); children of the sliding area.
  Handle<RectTransform> fillRect;
  Handle<RectTransform> handleRect;
  ScrollbarDirection direction = ScrollbarDirection::LeftToRight;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  // One navigation press moves the value by this share of the range (whole numbers: 1).
  float navigationStep = 0.1f;
  Event<float> onValueChanged;

  float value() const { return value_; }
  void setValue(float value);
  void setValueWithoutNotify(float value);
  // The value as a share of the range, 0 to 1.
  float normalizedValue() const;
  void setNormalizedValue(float t);

  bool horizontal() const {
    return direction == ScrollbarDirection::LeftToRight || direction == ScrollbarDirection::RightToLeft;
  }
  bool onMove(MoveDirection direction) override;
  void onPointerDown(Vec2 canvasPoint) override;
  void onPointerDrag(Vec2 canvasPoint) override;
  void onCreated() override;

private:
  float clamped(float value) const;
  void placeParts();
  float value_ = 0.0f;
  float grabOffset_ = 0.0f;
};

} // namespace duskrun
