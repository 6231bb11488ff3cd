/*
 * Implements the pixel operations on index grids that composing and packing are built from. Index
 * 0 means nothing is there, so copying skips it and the edge and outline tests look for other
 * values.
 */
#include "tools/spritegen/IndexedImage.h"

namespace duskrun::spritegen {

int IndexedImage::blit(const IndexedImage& source, int x, int y, bool flipX) {
  int dropped = 0;
  for (int sy = 0; sy < source.height(); ++sy) {
    for (int sx = 0; sx < source.width(); ++sx) {
      // Flipping mirrors the column read, not the one written: in a source 4 wide, column 0 takes
      // column 3.
      std::uint8_t index = source.at(flipX ? source.width() - 1 - sx : sx, sy);
      if (index == 0) continue;
      if (!contains(x + sx, y + sy)) {
        ++dropped;
        continue;
      }
      set(x + sx, y + sy, index);
    }
  }
  return dropped;
}

void IndexedImage::outline(std::uint8_t index) {
  // Neighbours are read from an untouched copy; otherwise new outline pixels would count as opaque
  // and the outline would spread.
  const IndexedImage original = *this;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (original.at(x, y) != 0) continue;
      bool touches = (x > 0 && original.at(x - 1, y) != 0) || (x + 1 < width_ && original.at(x + 1, y) != 0) ||
                     (y > 0 && original.at(x, y - 1) != 0) || (y + 1 < height_ && original.at(x, y + 1) != 0);
      if (touches) set(x, y, index);
    }
  }
}

bool IndexedImage::touchesEdge() const {
  for (int x = 0; x < width_; ++x) {
    if (at(x, 0) != 0 || at(x, height_ - 1) != 0) return true;
  }
  for (int y = 0; y < height_; ++y) {
    if (at(0, y) != 0 || at(width_ - 1, y) != 0) return true;
  }
  return false;
}

IndexedImage IndexedImage::scaled(int factor) const {
  IndexedImage out(width_ * factor, height_ * factor);
  for (int y = 0; y < out.height(); ++y) {
    // Nearest pixel: with factor 3, output columns 0 to 2 all read source column 0.
    for (int x = 0; x < out.width(); ++x) out.set(x, y, at(x / factor, y / factor));
  }
  return out;
}

} // namespace duskrun::spritegen
