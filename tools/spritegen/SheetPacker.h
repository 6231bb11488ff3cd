#pragma once
// Lays frames out on a grid of equal cells with one transparent pixel between
// neighbours and around the border, so no frame bleeds into the next when sampled.
#include <utility>
#include <vector>

namespace duskrun::spritegen {

struct FrameRect {
  int x = 0, y = 0, w = 0, h = 0; // top-left in the sheet, y down
};

struct SheetLayout {
  int width = 0;
  int height = 0;
  std::vector<FrameRect> rects; // in the order of the sizes given
};

// columns 0 picks about as many columns as rows.
SheetLayout packGrid(const std::vector<std::pair<int, int>>& sizes, int columns);

} // namespace duskrun::spritegen
