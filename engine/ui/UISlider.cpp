/*
 * Keeps a slider's value between two limits and shows it with a fill, a handle or both. Presses,
 * drags and navigation all end in setValue, which clamps, stores, places the parts and then
 * invokes onValueChanged if the value differs; setValueWithoutNotify leaves out the event. Parts
 * are placed from the normalized value, and a drag goes back from the pointer to 0 to 1 and then
 * to the limits.
 */
#include "engine/ui/UISlider.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBarDrag.h"

#include <cmath>

namespace duskrun {

DUSKRUN_COMPONENT(UISlider) {
  type.base<Selectable>()
      .field("fillRect", &UISlider::fillRect)
      .field("handleRect", &UISlider::handleRect)
      .field("direction", &UISlider::direction)
      .field("minValue", &UISlider::minValue)
      .field("maxValue", &UISlider::maxValue)
      .field("wholeNumbers", &UISlider::wholeNumbers)
      .field("navigationStep", &UISlider::navigationStep)
      .property("value", &UISlider::value, &UISlider::setValueWithoutNotify);
}

void UISlider::onCreated() {
  // Changing a limit does not touch the value, so it is fitted to the limits here before the parts
  // are placed.
  value_ = clamped(value_);
  placeParts();
}

float UISlider::clamped(float value) const {
  // The limits may be given in either order, but std::clamp needs the lower one first.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  float v = std::isnan(value) ? value_ : std::clamp(value, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

float UISlider::normalizedValue() const {
  const float range = maxValue - minValue;
  // Works with minValue above maxValue too: from 10 down to 0, a value of 7.5 gives -2.5 / -10 =
  // 0.25. Equal limits give 0 instead of a division by zero.
  return range != 0.0f ? clamp01((value_ - minValue) / range) : 0.0f;
}

void UISlider::setNormalizedValue(float t) { setValue(minValue + clamp01(t) * (maxValue - minValue)); }

void UISlider::setValueWithoutNotify(float value) {
  value_ = clamped(value);
  placeParts();
}

void UISlider::setValue(float value) {
  const float v = clamped(value);
  if (v == value_) return;
  value_ = v;
  placeParts();
  onValueChanged.invoke(value_);
}

void UISlider::placeParts() {
  const bool reversed = direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom;
  const float t = normalizedValue();
  const int axis = horizontal() ? 0 : 1;
  auto along = [axis](Vec2& v) -> float& { return axis == 0 ? v.x : v.y; };
  if (RectTransform* fill = fillRect.get()) {
    Vec2 lo{0.0f, 0.0f}, hi{1.0f, 1.0f};
    // A reversed fill grows from the far end: at t = 0.3 it spans 0.7 to 1.
    along(lo) = reversed ? 1.0f - t : 0.0f;
    along(hi) = reversed ? 1.0f : t;
    fill->anchorMin = lo;
    fill->anchorMax = hi;
    fill->anchoredPosition = {};
    fill->sizeDelta = {};
  }
  if (RectTransform* handle = handleRect.get()) {
    Vec2 lo{0.0f, 0.0f}, hi{1.0f, 1.0f};
    // Both anchors meet in one point, so the handle keeps the size it was set up with. For the
    // same reason sizeDelta is left alone and only the offset along the bar is cleared.
    along(lo) = along(hi) = reversed ? 1.0f - t : t;
    handle->anchorMin = lo;
    handle->anchorMax = hi;
    along(handle->anchoredPosition) = 0.0f;
  }
}

bool UISlider::onMove(MoveDirection move) {
  if (!isInteractable()) return false;
  const bool alongBar = horizontal() == (move == MoveDirection::Left || move == MoveDirection::Right);
  if (!alongBar) return false;
  const bool towardsMax =
      (move == MoveDirection::Right || move == MoveDirection::Up) !=
      (direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom);
  // The step is a share of the range: 0.1 on limits 0 to 50 moves by 5. The range keeps its sign,
  // so with swapped limits a step still heads towards maxValue.
  const float step = wholeNumbers ? 1.0f : navigationStep * (maxValue - minValue);
  const float before = value_;
  setValue(value_ + (towardsMax ? step : -step));
  // At an end the press goes on to the neighbour, so a slider never traps the selection.
  return value_ != before;
}

void UISlider::onPointerDown(Vec2 canvasPoint) {
  grabOffset_ = 0.0f;
  if (RectTransform* handle = handleRect.get()) {
    const UIRect h = handle->rect();
    // Remembers how far from its centre the handle was taken, so it does not jump; a press
    // elsewhere leaves 0 and brings the handle's centre to the pointer.
    if (h.contains(canvasPoint))
      grabOffset_ = horizontal() ? canvasPoint.x - h.center().x : canvasPoint.y - h.center().y;
  }
  onPointerDrag(canvasPoint);
}

void UISlider::onPointerDrag(Vec2 canvasPoint) {
  if (!isInteractable()) return;
  // The value runs along the sliding area (the fill's parent), else the slider itself.
  const RectTransform* part = fillRect ? fillRect.get() : handleRect.get();
  const RectTransform* area =
      part && part->object().parent() ? part->object().parent()->getComponent<RectTransform>() : nullptr;
  const UIRect bar = area ? area->rect() : rect();
  // A handle fraction of 0 makes the whole length count, as the handle is placed by its centre: 50
  // along a bar of 200 gives 0.25.
  const float t = dragAlongBar(bar, 0.0f, horizontal(), canvasPoint, grabOffset_);
  const bool reversed = direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom;
  setNormalizedValue(reversed ? 1.0f - t : t);
}

} // namespace duskrun
