/*
 * Cuts a frame picture into at most nine pieces, pairing each target rectangle in canvas units
 * with its source pixels. The borders are fitted to the source and then to the target, boundaries
 * are laid out in both spaces, and each cell between them becomes a piece. Rows run from the top
 * in both, though canvas y falls while pixel y rises.
 */
#include "engine/ui/UISlice.h"

#include <algorithm>

namespace duskrun {

UISlices UISlice::cut(const UIRect& rect, const std::array<int, 4>& source, const std::array<int, 4>& border,
                      float pixelSize) {
  UISlices out;
  // Left and top are served first and the opposite side gets the rest, so borders cannot overlap:
  // 8 and 8 in a 10 pixel source become 8 and 2.
  const int left = std::clamp(border[0], 0, source[2]);
  const int right = std::clamp(border[2], 0, source[2] - left);
  const int top = std::clamp(border[3], 0, source[3]);
  const int bottom = std::clamp(border[1], 0, source[3] - top);
  // Canvas widths of the borders, shrunk together when the rectangle cannot hold them.
  float l = static_cast<float>(left) * pixelSize, r = static_cast<float>(right) * pixelSize;
  float b = static_cast<float>(bottom) * pixelSize, t = static_cast<float>(top) * pixelSize;
  if (l + r > rect.size.x && l + r > 0.0f) {
    // Two borders of 24 in a width of 32 shrink to 16 each; the centre column then has no width
    // and is skipped below.
    const float k = rect.size.x / (l + r);
    l *= k;
    r *= k;
  }
  if (b + t > rect.size.y && b + t > 0.0f) {
    const float k = rect.size.y / (b + t);
    b *= k;
    t *= k;
  }
  // Columns left to right and rows top to bottom, in canvas units and in pixels.
  const float xs[4] = {rect.min.x, rect.min.x + l, rect.max().x - r, rect.max().x};
  const float ys[4] = {rect.max().y, rect.max().y - t, rect.min.y + b, rect.min.y};
  const int px[4] = {source[0], source[0] + left, source[0] + source[2] - right, source[0] + source[2]};
  const int py[4] = {source[1], source[1] + top, source[1] + source[3] - bottom, source[1] + source[3]};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const float w = xs[col + 1] - xs[col];
      const float h = ys[row] - ys[row + 1];
      const int sw = px[col + 1] - px[col];
      const int sh = py[row + 1] - py[row];
      if (w <= 0.0f || h <= 0.0f || sw <= 0 || sh <= 0) continue;
      out.parts[static_cast<size_t>(out.count++)] = {{{xs[col], ys[row + 1]}, {w, h}}, {px[col], py[row], sw, sh}};
    }
  return out;
}

} // namespace duskrun
