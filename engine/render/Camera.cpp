/*
 * Works out what each camera shows and converts between world and screen positions. The viewport
 * gives a rectangle in reference pixels; with the output scale it gives the pixel scale, from
 * which the view size, the centre and the world bounds follow. Conversions use those adjusted
 * bounds, so they agree with the snapped view. Activated cameras sit in one shared list, which
 * all() and main() read.
 */
#include "engine/render/Camera.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace duskrun {
namespace {

struct CameraList {
  std::vector<Camera*> cameras;
  long long counter = 0;
};

CameraList& cameraList() {
  static CameraList list;
  return list;
}

float& outputScaleValue() {
  static float scale = 1.0f;
  return scale;
}

} // namespace

LayerMask Camera::cullingMask() const {
  // The names are resolved again only when the list differs from the cached copy, so an unknown
  // layer is logged once per change and not on every call.
  if (!maskReady_ || maskNames_ != cullingLayers) {
    maskNames_ = cullingLayers;
    maskReady_ = true;
    // An empty list means every layer, not none.
    if (cullingLayers.empty()) {
      mask_ = ~LayerMask{0};
    } else {
      mask_ = 0;
      for (const auto& name : cullingLayers) {
        const int index = Layers::index(name);
        if (index < 0)
          logWarning("camera ", object().path(), ": unknown layer \"", name, "\"");
        else
          mask_ |= LayerMask{1} << index;
      }
    }
  }
  return mask_;
}

float Camera::aspect() const {
  const float w = kReferenceWidth * std::max(viewport.w, 1e-4f);
  const float h = kReferenceHeight * std::max(viewport.h, 1e-4f);
  return w / h;
}

void Camera::setOutputScale(float windowPixelsPerReferencePixel) {
  // Zero, negative or non-finite scales are ignored and the previous one stays in force.
  if (windowPixelsPerReferencePixel > 0.0f && std::isfinite(windowPixelsPerReferencePixel))
    outputScaleValue() = windowPixelsPerReferencePixel;
}

float Camera::outputScale() { return outputScaleValue(); }

// Screen pixels per art pixel. With snapping it becomes a whole number, or one over a whole number
// when shrinking, so art pixels scale evenly. For a screen height of 1080, orthographicSize 5 and
// pixelsPerUnit 32, natural is 1080 / 320 = 3.375 and the result 3; a natural scale of 0.3 gives
// 1/3.
float Camera::pixelScale() const {
  const float screenHeight = pixelRect().h * outputScale();
  const float natural = orthographicSize > 0.0f && pixelsPerUnit > 0.0f
                            ? screenHeight / (2.0f * orthographicSize * pixelsPerUnit)
                            : 0.0f;
  if (!pixelSnap || natural <= 0.0f || !std::isfinite(natural)) return natural;
  if (natural >= 1.0f) return std::max(1.0f, std::round(natural));
  return 1.0f / std::round(1.0f / natural);
}

float Camera::viewSize() const {
  const float scale = pixelScale();
  if (!pixelSnap || scale <= 0.0f) return orthographicSize;
  // Half the height that fits at the snapped scale. In the example of pixelScale(), 1080 / (2 * 3
  // * 32) = 5.625 units, a little more than the 5 asked for.
  return pixelRect().h * outputScale() / (2.0f * scale * pixelsPerUnit);
}

Vec2 Camera::position() const { return transform().position(); }

// Rounds the centre to whole screen pixels, so that a slow camera moves in pixel steps. At 3 * 32
// = 96 pixels per unit, x = 1.003 becomes 96 / 96 = 1.
Vec2 Camera::viewCentre() const {
  const Vec2 p = position();
  const float scale = pixelScale();
  if (!pixelSnap || scale <= 0.0f) return p;
  const float perPixel = scale * pixelsPerUnit; // screen pixels per unit
  return {std::round(p.x * perPixel) / perPixel, std::round(p.y * perPixel) / perPixel};
}

Bounds Camera::view() const {
  const Vec2 c = viewCentre();
  const Vec2 h = halfExtents();
  return {c - h, c + h};
}

ScreenRect Camera::pixelRect() const {
  const float x = std::clamp(viewport.x, 0.0f, 1.0f);
  const float y = std::clamp(viewport.y, 0.0f, 1.0f);
  // Width and height are cut to what is left of the screen: x = 0.75 with w = 0.5 leaves 0.25.
  const float w = std::clamp(viewport.w, 0.0f, 1.0f - x);
  const float h = std::clamp(viewport.h, 0.0f, 1.0f - y);
  // Viewports count from the bottom; screen pixels from the top.
  return {x * kReferenceWidth, (1.0f - y - h) * kReferenceHeight, w * kReferenceWidth, h * kReferenceHeight};
}

float Camera::unitsPerPixel() const {
  const ScreenRect r = pixelRect();
  return r.h > 0.0f ? 2.0f * viewSize() / r.h : 0.0f;
}

Vec2 Camera::worldToScreen(Vec2 world) const {
  const ScreenRect r = pixelRect();
  const Bounds v = view();
  const Vec2 size = v.size();
  if (size.x <= 0.0f || size.y <= 0.0f) return {r.x, r.y};
  return {r.x + (world.x - v.min.x) / size.x * r.w, r.y + (v.max.y - world.y) / size.y * r.h};
}

Vec2 Camera::screenToWorld(Vec2 screen) const {
  const ScreenRect r = pixelRect();
  const Bounds v = view();
  // An empty rectangle would divide by zero, so the camera's own position stands in.
  if (r.w <= 0.0f || r.h <= 0.0f) return position();
  return {v.min.x + (screen.x - r.x) / r.w * (v.max.x - v.min.x),
          v.max.y - (screen.y - r.y) / r.h * (v.max.y - v.min.y)};
}

// Returns a sorted copy, so a caller may activate or deactivate cameras while walking it. Equal
// depths fall back to activation order.
std::vector<Camera*> Camera::all() {
  std::vector<Camera*> out = cameraList().cameras;
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->order_ < b->order_;
  });
  return out;
}

Camera* Camera::main() {
  auto cameras = all();
  for (Camera* c : cameras)
    if (c->object().compareTag("MainCamera")) return c;
  return cameras.empty() ? nullptr : cameras.front();
}

void Camera::onActivated() {
  auto& list = cameraList();
  // A repeated activation keeps the existing place; only a deactivation in between gives the
  // camera a new, later order.
  if (std::find(list.cameras.begin(), list.cameras.end(), this) != list.cameras.end()) return;
  order_ = list.counter++;
  list.cameras.push_back(this);
}

void Camera::onDeactivated() {
  auto& list = cameraList().cameras;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The list holds plain pointers, so a destroyed camera must leave it; removing one that already
// left does nothing.
void Camera::onDestroyed() { onDeactivated(); }

DUSKRUN_RECORD(ViewportRect) {
  type.field("x", &ViewportRect::x)
      .field("y", &ViewportRect::y)
      .field("w", &ViewportRect::w)
      .field("h", &ViewportRect::h);
}

DUSKRUN_COMPONENT(Camera) {
  type.field("orthographicSize", &Camera::orthographicSize)
      .field("depth", &Camera::depth)
      .field("viewport", &Camera::viewport)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("clearBackground", &Camera::clearBackground)
      .field("cullingLayers", &Camera::cullingLayers)
      .field("pixelSnap", &Camera::pixelSnap)
      .field("pixelsPerUnit", &Camera::pixelsPerUnit);
}

} // namespace duskrun
