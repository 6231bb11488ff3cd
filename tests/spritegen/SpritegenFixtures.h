#pragma once
// A four-colour palette and helpers shared by the sprite tool's tests.
#include "tools/spritegen/ArtParser.h"
#include "tools/spritegen/FrameComposer.h"
#include "tools/spritegen/Palette.h"

#include <gtest/gtest.h>

#include <string>

namespace duskrun::spritegen::test {

// Index order after loading: '.'=0, 'K'=1, 'a'=2, 'b'=3 ('b' shades to 'a').
inline const char* kSmallPalette = R"({
  "transparent": ".", "outline": "K",
  "colours": [
    {"letter": "K", "rgba": "#101010"},
    {"letter": ".", "rgba": "#00000000"},
    {"letter": "a", "rgba": "#204060"},
    {"letter": "b", "rgba": "#c0a080", "shade": "a"}
  ]})";

inline Palette smallPalette() {
  Diagnostics errors;
  auto palette = Palette::parse(kSmallPalette, "palette.json", errors);
  EXPECT_TRUE(palette.has_value());
  return *palette;
}

inline std::string allText(const Diagnostics& errors) {
  std::string out;
  for (const auto& e : errors) out += e.text() + "\n";
  return out;
}

// Parses and composes one sheet; fails the test on any fault.
inline std::vector<ComposedFrame> composeOk(const std::string& art, const Palette& palette) {
  Diagnostics errors;
  auto doc = parseArt(art, "t.txt", palette, errors);
  EXPECT_TRUE(doc.has_value()) << allText(errors);
  if (!doc) return {};
  auto frames = composeFrames(*doc, palette, {}, errors);
  EXPECT_TRUE(errors.empty()) << allText(errors);
  return frames;
}

// The pixel rows of an image as palette letters, for readable comparisons.
inline std::vector<std::string> rowsOf(const IndexedImage& image, const Palette& palette) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.height(); ++y) {
    std::string row;
    for (int x = 0; x < image.width(); ++x) row.push_back(palette.colours()[image.at(x, y)].letter);
    rows.push_back(row);
  }
  return rows;
}

} // namespace duskrun::spritegen::test
