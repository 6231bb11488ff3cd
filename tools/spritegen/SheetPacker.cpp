/*
 * Places frames row by row in cells as large as the widest and tallest frame, each at its cell's
 * top-left.
 */
#include "tools/spritegen/SheetPacker.h"

#include <algorithm>
#include <cmath>

namespace duskrun::spritegen {

SheetLayout packGrid(const std::vector<std::pair<int, int>>& sizes, int columns) {
  SheetLayout layout;
  if (sizes.empty()) return layout;
  const int count = static_cast<int>(sizes.size());
  // Five frames give ceil(2.24) = 3 columns and, rounding up below, 2 rows.
  if (columns <= 0) columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  columns = std::min(columns, count);
  const int rows = (count + columns - 1) / columns;
  int cellW = 0, cellH = 0;
  for (const auto& [w, h] : sizes) {
    cellW = std::max(cellW, w);
    cellH = std::max(cellH, h);
  }
  layout.width = 1 + columns * (cellW + 1);
  layout.height = 1 + rows * (cellH + 1);
  for (int i = 0; i < count; ++i) {
    FrameRect rect;
    // With 16x16 cells, frame 4 of those five sits at 18,18 in a 52x35 sheet.
    rect.x = 1 + (i % columns) * (cellW + 1);
    rect.y = 1 + (i / columns) * (cellH + 1);
    rect.w = sizes[static_cast<std::size_t>(i)].first;
    rect.h = sizes[static_cast<std::size_t>(i)].second;
    layout.rects.push_back(rect);
  }
  return layout;
}

} // namespace duskrun::spritegen
