/*
 * Checks the sheet packer in two steps. The first feeds bare frame sizes to packGrid and tests the
 * geometry alone: sizes kept, gaps, margins and column count. The second takes a small art text
 * through parsing, composing and packing, then checks that the JSON description and the packed
 * image agree. The layout filled by packSheet must be the one handed to sheetJson, since the rects
 * read from the JSON are used to look up pixels in the image.
 */
#include "SpritegenFixtures.h"
#include "tools/spritegen/SheetPacker.h"
#include "tools/spritegen/SpriteGenerator.h"

#include <nlohmann/json.hpp>

namespace duskrun::spritegen {
namespace {

// A 16 wide frame at x 1 covers columns 1 to 16. A neighbour at x 17 gives 17 < 1 + 16 + 1 and
// counts as touching; at x 18 it passes. Both axes must be too close for a fault.
bool overlapOrTouch(const FrameRect& a, const FrameRect& b) {
  // Frames need a transparent pixel between them, so touching counts as a fault.
  return a.x < b.x + b.w + 1 && b.x < a.x + a.w + 1 && a.y < b.y + b.h + 1 && b.y < a.y + a.h + 1;
}

struct PackCase {
  std::vector<std::pair<int, int>> sizes;
  // 0 lets the packer choose: 9 frames then give 3 columns and 10 give 4, the square root rounded
  // up.
  int columns;
  int expectedColumns;
};

TEST(SheetPacker, FramesNeverOverlapAndKeepAPixelApart) {
  const std::vector<PackCase> cases{
      {{{16, 16}}, 0, 1},
      {std::vector<std::pair<int, int>>(9, {16, 16}), 0, 3},
      {std::vector<std::pair<int, int>>(10, {34, 36}), 0, 4},
      {{{40, 38}, {12, 5}, {40, 38}, {1, 1}, {33, 7}}, 2, 2},
      {std::vector<std::pair<int, int>>(3, {640, 360}), 1, 1},
      {std::vector<std::pair<int, int>>(3, {8, 8}), 10, 3}, // more columns than frames
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sizes.size() << " frames, columns " << c.columns);
    SheetLayout layout = packGrid(c.sizes, c.columns);
    ASSERT_EQ(layout.rects.size(), c.sizes.size());
    int columnsSeen = 0;
    for (std::size_t i = 0; i < layout.rects.size(); ++i) {
      const FrameRect& r = layout.rects[i];
      EXPECT_EQ(r.w, c.sizes[i].first);
      EXPECT_EQ(r.h, c.sizes[i].second);
      EXPECT_GE(r.x, 1);
      EXPECT_GE(r.y, 1);
      // The extra 1 keeps a clear pixel at the right and bottom edges too, so a lone 16x16 frame
      // at 1,1 needs a sheet of at least 18x18.
      EXPECT_LE(r.x + r.w + 1, layout.width);
      EXPECT_LE(r.y + r.h + 1, layout.height);
      // Frames level with the first one form the top row, so counting them gives the columns
      // really used.
      if (r.y == layout.rects[0].y) ++columnsSeen;
      for (std::size_t j = i + 1; j < layout.rects.size(); ++j) EXPECT_FALSE(overlapOrTouch(r, layout.rects[j])) << i << " and " << j;
    }
    EXPECT_EQ(columnsSeen, c.expectedColumns);
  }
}

TEST(SheetDescription, ReportsRectsPivotsAndFullNames) {
  Palette palette = test::smallPalette();
  Diagnostics errors;
  // Rows in the art count downward, so "place p 0 3" puts the single pixel on the bottom row of a
  // 4 high frame. The second frame overrides the sheet's pivot, and run/0..1 stands for both
  // frames.
  auto doc = parseArt(R"(sheet hero0
size 3 4
pivot 1 0
part p
b
end
frame run/0
  place p 0 3
end
frame run/1
  place p 2 0
  pivot 2 1
end
clip run 10 loop run/0..1
)",
                      "hero0.txt", palette, errors);
  ASSERT_TRUE(doc) << test::allText(errors);
  auto frames = composeFrames(*doc, palette, {}, errors);
  ASSERT_TRUE(errors.empty()) << test::allText(errors);
  SheetLayout layout;
  IndexedImage sheet = packSheet(frames, doc->columns, layout);
  auto json = nlohmann::json::parse(sheetJson(*doc, frames, layout));

  EXPECT_EQ(json["type"], "SpriteSheet");
  EXPECT_EQ(json["image"], "hero0.png");
  EXPECT_EQ(json["pixelsPerUnit"], 16);
  ASSERT_TRUE(json["frames"].contains("hero0/run/1"));
  for (const char* name : {"hero0/run/0", "hero0/run/1"}) {
    const auto& f = json["frames"][name];
    EXPECT_EQ(f["w"], 3);
    EXPECT_EQ(f["h"], 4);
    // The rect in the description must hold the frame's pixels in the image.
    int opaque = 0;
    for (int y = f["y"].get<int>(); y < f["y"].get<int>() + 4; ++y) {
      // Each frame draws one letter, so a sum of 1 shows that the rect neither misses its pixel
      // nor takes in a neighbour's.
      for (int x = f["x"].get<int>(); x < f["x"].get<int>() + 3; ++x) opaque += sheet.at(x, y) != 0;
    }
    EXPECT_EQ(opaque, 1) << name;
  }
  EXPECT_EQ(json["frames"]["hero0/run/0"]["pivot"], nlohmann::json::array({1, 0}));
  EXPECT_EQ(json["frames"]["hero0/run/1"]["pivot"], nlohmann::json::array({2, 1}));
  // Bottom-left pivot: run/0's pixel sits on the bottom row, at the frame's pivot column minus one.
  const auto& run0 = json["frames"]["hero0/run/0"];
  EXPECT_NE(sheet.at(run0["x"].get<int>(), run0["y"].get<int>() + run0["h"].get<int>() - 1), 0);
  EXPECT_EQ(json["clips"]["hero0/run"]["frames"], nlohmann::json::array({"hero0/run/0", "hero0/run/1"}));
  EXPECT_EQ(json["clips"]["hero0/run"]["fps"], 10);
  EXPECT_EQ(json["clips"]["hero0/run"]["loop"], true);
}

} // namespace
} // namespace duskrun::spritegen
