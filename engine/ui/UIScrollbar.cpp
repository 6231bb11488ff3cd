/*
 * Keeps a scroll bar's value and turns presses, drags and navigation moves into changes of it. All
 * three end in setValue, which snaps the value, moves the handle and then tells the listeners; the
 * registered "value" property uses setValueWithoutNotify and stays silent. placeHandle writes
 * value, size and direction into the handle's anchors, while a drag goes the other way, from the
 * pointer to a value, using the grab offset that onPointerDown stored.
 */
#include "engine/ui/UIScrollbar.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBarDrag.h"

#include <cmath>

namespace duskrun {

static const bool kScrollbarEnums = registerEnum<ScrollbarDirection>({{"LeftToRight", ScrollbarDirection::LeftToRight},
                                                                      {"RightToLeft", ScrollbarDirection::RightToLeft},
                                                                      {"BottomToTop", ScrollbarDirection::BottomToTop},
                                                                      {"TopToBottom", ScrollbarDirection::TopToBottom}});

DUSKRUN_COMPONENT(UIScrollbar) {
  (void)kScrollbarEnums;
  type.base<Selectable>()
      .field("handleRect", &UIScrollbar::handleRect)
      .field("direction", &UIScrollbar::direction)
      .field("numberOfSteps", &UIScrollbar::numberOfSteps)
      .field("navigationStep", &UIScrollbar::navigationStep)
      .property("value", &UIScrollbar::value, &UIScrollbar::setValueWithoutNotify)
      .property("size", &UIScrollbar::size, &UIScrollbar::setSize);
}

// Setting direction or handleRect moves nothing by itself, so the handle is put in place here.
void UIScrollbar::onCreated() { placeHandle(); }

float UIScrollbar::snapped(float value) const {
  // NaN keeps the current value, since clamping would not remove it. With 5 steps there are 4
  // gaps, so 0.6 becomes round(2.4) / 4 = 0.5.
  float v = std::isnan(value) ? value_ : clamp01(value);
  if (numberOfSteps > 1) {
    const float steps = static_cast<float>(numberOfSteps - 1);
    v = std::round(v * steps) / steps;
  }
  return v;
}

void UIScrollbar::setValueWithoutNotify(float value) {
  value_ = snapped(value);
  placeHandle();
}

void UIScrollbar::setValue(float value) {
  const float v = snapped(value);
  // Compared after snapping, so dragging about within one step raises no event.
  if (v == value_) return;
  value_ = v;
  // Value and handle are up to date before the handlers run, so a handler that reads the bar sees
  // the new state.
  placeHandle();
  onValueChanged.invoke(value_);
}

void UIScrollbar::setSize(float size) {
  size_ = std::isnan(size) ? size_ : clamp01(size);
  placeHandle();
}

void UIScrollbar::placeHandle() {
  RectTransform* handle = handleRect.get();
  if (!handle) return;
  const bool reversed = direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom;
  // The handle's near edge has only the length it does not cover to move in: value 0.5 at size 0.2
  // gives 0.4, so the handle spans 0.4 to 0.6.
  const float start = (reversed ? 1.0f - value_ : value_) * (1.0f - size_);
  const int axis = horizontal() ? 0 : 1;
  Vec2 lo{0.0f, 0.0f}, hi{1.0f, 1.0f};
  (axis == 0 ? lo.x : lo.y) = start;
  (axis == 0 ? hi.x : hi.y) = start + size_;
  handle->anchorMin = lo;
  handle->anchorMax = hi;
  // With no offset and no extra size, the anchors alone decide the rectangle.
  handle->anchoredPosition = {};
  handle->sizeDelta = {};
}

bool UIScrollbar::onMove(MoveDirection move) {
  if (!isInteractable()) return false;
  const bool alongBar = horizontal() == (move == MoveDirection::Left || move == MoveDirection::Right);
  if (!alongBar) return false;
  // The != flips the sense for reversed bars: Right on a RightToLeft bar is true != true, so the
  // value goes down.
  const bool towardsOne = (move == MoveDirection::Right || move == MoveDirection::Up) !=
                          (direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom);
  const float step = numberOfSteps > 1 ? 1.0f / static_cast<float>(numberOfSteps - 1) : navigationStep;
  const float before = value_;
  setValue(value_ + (towardsOne ? step : -step));
  // At an end the press goes on to the neighbour, so a bar never traps the selection.
  return value_ != before;
}

void UIScrollbar::onPointerDown(Vec2 canvasPoint) {
  grabOffset_ = 0.0f;
  if (RectTransform* handle = handleRect.get()) {
    const UIRect h = handle->rect();
    // Taking the handle itself keeps it under the finger; a press beside it jumps there.
    if (h.contains(canvasPoint)) grabOffset_ = horizontal() ? canvasPoint.x - h.center().x : canvasPoint.y - h.center().y;
  }
  // A press counts as the first drag, so the offset must be set before this call.
  onPointerDrag(canvasPoint);
}

void UIScrollbar::onPointerDrag(Vec2 canvasPoint) {
  if (!isInteractable()) return;
  const RectTransform* handle = handleRect.get();
  // The handle slides inside its parent (the sliding area), or the bar itself.
  const RectTransform* area = handle && handle->object().parent() ? handle->object().parent()->getComponent<RectTransform>() : nullptr;
  const UIRect bar = area ? area->rect() : rect();
  // On a bar 200 long with size 0.2, 160 is free; a point 100 along, with no grab offset, gives
  // (100 - 20) / 160 = 0.5.
  const float t = dragAlongBar(bar, size_, horizontal(), canvasPoint, grabOffset_);
  const bool reversed = direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom;
  setValue(reversed ? 1.0f - t : t);
}

} // namespace duskrun
