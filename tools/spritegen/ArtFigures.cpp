/*
 * Measures a finished indexed image in one pass over its pixels, gathering colour counts,
 * silhouette edges and sums of lightness, and turns the sums into a mean and a spread. The counts
 * are kept by palette index, so letters() must be given the palette the image was measured with.
 */
#include "tools/spritegen/ArtFigures.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace duskrun::spritegen {

int ArtFigures::coloursUsed() const {
  return static_cast<int>(std::count_if(perColour.begin(), perColour.end(), [](int n) { return n > 0; }));
}

std::string ArtFigures::letters(const Palette& palette) const {
  std::vector<std::size_t> order(palette.colours().size());
  std::iota(order.begin(), order.end(), 0);
  // Sorts palette indices rather than the counts themselves, so the letters can still be looked
  // up; colours with equal counts stay in palette order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return perColour[a] > perColour[b]; });
  std::string out;
  for (std::size_t i : order) {
    if (perColour[i] == 0) continue;
    if (!out.empty()) out += ' ';
    out += palette.colours()[i].letter;
    // Rounded to whole percent, so a colour on 1 of 300 pixels is still listed, with 0.
    out += std::to_string(static_cast<int>(std::lround(100.0 * perColour[i] / std::max(1, pixels))));
  }
  return out;
}

double lightnessOf(const std::array<std::uint8_t, 4>& rgba) {
  auto linear = [](std::uint8_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double y = 0.2126 * linear(rgba[0]) + 0.7152 * linear(rgba[1]) + 0.0722 * linear(rgba[2]);
  constexpr double kEpsilon = 216.0 / 24389.0, kKappa = 24389.0 / 27.0;
  // The straight piece takes over near black, where the cube root formula would give -16 for y =
  // 0. White has y = 1 and gives 116 - 16 = 100.
  return y > kEpsilon ? 116.0 * std::cbrt(y) - 16.0 : kKappa * y;
}

ArtFigures measureArt(const IndexedImage& image, const Palette& palette) {
  ArtFigures f;
  std::array<double, Palette::kMaxColours> light{};
  for (std::size_t i = 0; i < palette.colours().size() && i < light.size(); ++i)
    light[i] = lightnessOf(palette.colours()[i].rgba);
  auto opaque = [&](int x, int y) { return image.contains(x, y) && image.at(x, y) != Palette::kTransparent; };
  int edges = 0, outlined = 0;
  double sum = 0, squares = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const std::uint8_t index = image.at(x, y);
      if (index == Palette::kTransparent || index >= light.size()) continue;
      ++f.pixels;
      ++f.perColour[index];
      sum += light[index];
      squares += light[index] * light[index];
      if (!opaque(x - 1, y) || !opaque(x + 1, y) || !opaque(x, y - 1) || !opaque(x, y + 1)) {
        ++edges;
        if (index == palette.outlineIndex()) ++outlined;
      }
    }
  }
  if (f.pixels > 0) {
    f.lightness = sum / f.pixels;
    // Mean of the squares less the square of the mean: for L* 20 and 60 that is 2000 - 1600 = 400,
    // a contrast of 20. Rounding can leave a flat image slightly below zero, which the max keeps
    // out of the root.
    f.contrast = std::sqrt(std::max(0.0, squares / f.pixels - f.lightness * f.lightness));
  }
  f.outlineCoverage = edges ? double(outlined) / edges : 0.0;
  return f;
}

} // namespace duskrun::spritegen
