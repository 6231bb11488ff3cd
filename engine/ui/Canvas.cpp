/*
 * Converts between window pixels, canvas units and the reference view, and lays out the rectangles
 * below a canvas. The member conversions rest on viewOffset, viewSize and scaleFactor, which are
 * worked out afresh on each call from the view given to setView or, without one, from the window's
 * letterbox. Rectangles handed out by layout do not follow such a change until it runs again.
 * Canvases join a shared list on activation and leave it on deactivation or destruction.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/HandleCodec.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIGraphic.h"

#include <algorithm>
#include <cmath>

namespace duskrun {
namespace {
std::vector<Canvas*>& registry() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

// Goes depth first, handing each RectTransform's rectangle and accumulated scale down to its
// children. An object without one passes on what it received, so plain grouping objects do not
// interrupt the layout.
void layoutBelow(SceneObject& node, const UIRect& parentRect, Vec2 parentScale) {
  for (Transform* child : node.transform().children()) {
    SceneObject& o = child->object();
    UIRect r = parentRect;
    Vec2 s = parentScale;
    if (RectTransform* rt = o.getComponent<RectTransform>()) {
      const Vec2 own = child->localScale();
      r = rt->computeRect(parentRect, parentScale, child->localPosition(), own);
      // Scales multiply down the tree by magnitude, so 2 below 0.5 gives 1 and a negative sign is
      // dropped.
      s = Vec2::scale(parentScale, {std::fabs(own.x), std::fabs(own.y)});
      rt->setLayout(r, s);
    }
    layoutBelow(o, r, s);
  }
}
} // namespace

DUSKRUN_COMPONENT(Canvas) {
  type.field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("sortingOrder", &Canvas::sortingOrder)
      .field("sortingLayer", &Canvas::sortingLayer)
      .field("firstSelected", &Canvas::firstSelected);
}

const std::vector<Canvas*>& Canvas::all() { return registry(); }

void Canvas::onActivated() {
  if (std::find(registry().begin(), registry().end(), this) == registry().end()) registry().push_back(this);
}
void Canvas::onDeactivated() { std::erase(registry(), this); }
void Canvas::onDestroyed() { std::erase(registry(), this); }

void Canvas::setView(Vec2 offset, Vec2 size) { view_ = View{offset, size}; }

// The render module fits the 16:9 reference view into the window with bars; the UI
// follows the same picture so pointers land where things are drawn.
namespace {
void letterbox(Vec2& offset, Vec2& size) {
  const InputSystem* input = InputSystem::current();
  const Vec2 window = input ? input->screenSize() : Vec2{Canvas::kViewWidth, Canvas::kViewHeight};
  // The smaller ratio lets the whole view fit: a 1600 by 720 window gives 1, which leaves bars 160
  // pixels wide at the left and right.
  const float scale = std::min(window.x / Canvas::kViewWidth, window.y / Canvas::kViewHeight);
  size = {Canvas::kViewWidth * scale, Canvas::kViewHeight * scale};
  offset = {std::floor((window.x - size.x) * 0.5f), std::floor((window.y - size.y) * 0.5f)};
}
} // namespace

// Works from the window's letterbox even when a canvas has a view of its own. The divisors are
// kept at 1 or more, so a window of zero size does not divide by zero.
Vec2 Canvas::windowToReference(Vec2 w) {
  Vec2 offset, size;
  letterbox(offset, size);
  return {(w.x - offset.x) * Canvas::kViewWidth / std::max(size.x, 1.0f),
          Canvas::kViewHeight - (w.y - offset.y) * Canvas::kViewHeight / std::max(size.y, 1.0f)};
}

Vec2 Canvas::viewOffset() const {
  if (view_) return view_->offset;
  Vec2 o, s;
  letterbox(o, s);
  return o;
}

Vec2 Canvas::viewSize() const {
  if (view_) return view_->size;
  Vec2 o, s;
  letterbox(o, s);
  return s;
}

float Canvas::scaleFactor() const {
  const Vec2 view = viewSize();
  // The logarithms need positive ratios, and callers divide by the result, so a degenerate size
  // counts as unscaled.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || view.x <= 0 || view.y <= 0) return 1.0f;
  const float logW = std::log2(view.x / referenceResolution.x);
  const float logH = std::log2(view.y / referenceResolution.y);
  // Blending logarithms treats doubling and halving as equal steps: ratios of 2 and 0.5 at an even
  // blend give 1, where a plain average would give 1.25.
  return std::exp2(lerp(logW, logH, clamp01(matchWidthOrHeight)));
}

UIRect Canvas::rect() const { return {{0.0f, 0.0f}, viewSize() / scaleFactor()}; }

void Canvas::layout() {
  const UIRect r = rect();
  if (RectTransform* own = object().getComponent<RectTransform>()) own->setRect(r);
  layoutBelow(object(), r, {1.0f, 1.0f});
}

Vec2 Canvas::fromWindow(Vec2 windowPixels) const { return (windowPixels - viewOffset()) / scaleFactor(); }

float Canvas::referencePerUnit() const { return scaleFactor() * Canvas::kViewWidth / std::max(viewSize().x, 1.0f); }

Vec2 Canvas::toReference(Vec2 p) const {
  const Vec2 view = viewSize();
  const float s = scaleFactor();
  // Multiplying by the scale factor gives view pixels, which are then stretched to the reference
  // size before y is flipped.
  return {p.x * s * Canvas::kViewWidth / std::max(view.x, 1.0f), Canvas::kViewHeight - p.y * s * Canvas::kViewHeight / std::max(view.y, 1.0f)};
}

// Undoes toReference, so y is flipped back before it is scaled.
Vec2 Canvas::fromReference(Vec2 r) const {
  const Vec2 view = viewSize();
  const float s = scaleFactor();
  return {r.x * (view.x / (s * Canvas::kViewWidth)), (Canvas::kViewHeight - r.y) * (view.y / (s * Canvas::kViewHeight))};
}

std::vector<UIGraphic*> Canvas::graphics() const { return object().getComponentsInChildren<UIGraphic>(); }

} // namespace duskrun
