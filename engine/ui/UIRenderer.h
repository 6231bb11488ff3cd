#pragma once
// Turns every active canvas into screen items of the frame's draw list, in the
// draw phase after the render module's own items: canvases by sorting order, and
// within a canvas parents before children, so later siblings cover earlier ones.
// Built only with the drawing module; the rest of the UI never needs it.
#include "engine/core/EngineSystem.h"

namespace duskrun {

class Canvas;
class DrawList;

class UIRenderer : public EngineSystem {
public:
  void draw() override;
  // Adds one canvas's items to a list (tests look at them).
  static void drawCanvas(const Canvas& canvas, DrawList& list);
};

} // namespace duskrun
