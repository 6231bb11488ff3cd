#pragma once
// A grid of palette indices. Index 0 is transparent.
#include <cstdint>
#include <vector>

namespace duskrun::spritegen {

class IndexedImage {
public:
  IndexedImage() = default;
  IndexedImage(int width, int height) : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), 0) {}

  int width() const { return width_; }
  int height() const { return height_; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  std::uint8_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
  void set(int x, int y, std::uint8_t index) { pixels_[static_cast<std::size_t>(y * width_ + x)] = index; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  // Copies the opaque pixels of source with its top-left at (x, y); pixels that fall
  // outside are dropped and counted in the result.
  int blit(const IndexedImage& source, int x, int y, bool flipX = false);

  // Draws `index` on every transparent pixel that touches an opaque one along an edge
  // (not a corner), which gives the rounder outline pixel art uses.
  void outline(std::uint8_t index);

  // True when any opaque pixel lies in the outermost row or column.
  bool touchesEdge() const;

  IndexedImage scaled(int factor) const;

private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

} // namespace duskrun::spritegen
