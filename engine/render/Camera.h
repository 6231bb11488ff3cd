#pragma once
// An orthographic camera at its object's position. `orthographicSize` is half the
// view's height in world units; the width follows the aspect of its viewport on the
// 16:9 reference view. Several cameras draw in order of `depth` (lower first), each
// into its viewport (normalised, from the bottom-left of the view).
//
// Screen positions are pixels of the 1280x720 reference view, origin top-left, y down.
//
// Pixel art stays crisp only at a whole number of screen pixels per art pixel, so a
// camera that snaps (the default) shows not exactly `orthographicSize` but the size
// nearest to it that gives a whole scale (at 16 art pixels a unit on the 720-pixel
// reference: 22.5 at 1x, 11.25 at 2x, 7.5 at 3x), with its centre on a whole screen
// pixel. While the size eases, the picture steps from one whole scale to the next.
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/DrawList.h"

#include <string>
#include <vector>

namespace duskrun {

struct ViewportRect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 1.0f;
  float h = 1.0f;
};

class Camera : public Component {
public:
  float orthographicSize = 5.0f;
  int depth = 0;
  ViewportRect viewport{};
  Color backgroundColor{0.05f, 0.04f, 0.09f, 1.0f};
  // Fill the viewport with the background colour before drawing.
  bool clearBackground = true;
  // Names of the object layers it shows; empty shows every layer.
  std::vector<std::string> cullingLayers;
  // Draw at a whole number of screen pixels per art pixel (see above); off for views
  // that must show exactly their size, such as a map zoomed far out.
  bool pixelSnap = true;
  // Art pixels to a world unit: the grid the scale is whole on.
  float pixelsPerUnit = 16.0f;

  LayerMask cullingMask() const;
  bool sees(int objectLayer) const { return (cullingMask() >> objectLayer) & 1u; }
  float aspect() const;
  // Screen pixels per art pixel: whole when snapping (1/n when zoomed out past 1x).
  float pixelScale() const;
  // Half the height it shows: orthographicSize, or the whole-scale size nearest it.
  float viewSize() const;
  Vec2 halfExtents() const { return {viewSize() * aspect(), viewSize()}; }
  Vec2 position() const;
  // The middle of the view: the position, on a whole screen pixel when snapping.
  Vec2 viewCentre() const;
  // The world rectangle it shows.
  Bounds view() const;
  float left() const { return view().min.x; }
  float right() const { return view().max.x; }
  float bottom() const { return view().min.y; }
  float top() const { return view().max.y; }
  // The viewport on the reference view, in pixels.
  ScreenRect pixelRect() const;
  Vec2 worldToScreen(Vec2 world) const;
  Vec2 screenToWorld(Vec2 screen) const;
  // World units per reference pixel.
  float unitsPerPixel() const;

  // Window pixels per reference pixel, told by the window each frame (1 headless and
  // for screenshots), so the whole scale is whole on the screen the player sees: a
  // window that is not a multiple of the reference view gets the nearest whole scale.
  static void setOutputScale(float windowPixelsPerReferencePixel);
  static float outputScale();

  // Every active camera, by depth (then in the order they were switched on).
  static std::vector<Camera*> all();
  // The camera tagged "MainCamera", else the first of all(); null when there is none.
  static Camera* main();

  void onActivated() override;
  void onDeactivated() override;
  void onDestroyed() override;

private:
  mutable LayerMask mask_ = 0;
  mutable std::vector<std::string> maskNames_;
  mutable bool maskReady_ = false;
  long long order_ = -1;
};

} // namespace duskrun
