#pragma once
// Nine-slice pictures: a frame cut by its border into corners that keep their size,
// edges that stretch one way and a centre that stretches both, so one small panel or
// button picture frames a rectangle of any size without blurring its edges.
#include "engine/ui/UIRect.h"

#include <array>

namespace duskrun {

struct UISlicePart {
  // Where the piece goes, in canvas units.
  UIRect rect{};
  // Its pixels in the image: x, y from the top-left, w, h.
  std::array<int, 4> source{};
};

struct UISlices {
  std::array<UISlicePart, 9> parts{};
  int count = 0;
};

class UISlice {
public:
  // `source` the frame's pixels (x, y from the image's top-left, w, h); `border` its
  // left, bottom, right and top widths in pixels; `pixelSize` canvas units per pixel.
  // A rectangle smaller than the two borders shrinks them evenly; pieces of no size
  // are left out.
  static UISlices cut(const UIRect& rect, const std::array<int, 4>& source, const std::array<int, 4>& border,
                      float pixelSize);
};

} // namespace duskrun
