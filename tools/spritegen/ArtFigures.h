#pragma once
// Figures of finished art that say whether it reads, without anyone looking: which
// palette colours it uses, how much of its silhouette carries the outline, and how
// light it is (CIE L*, 0 black to 100 white) and how much that varies (its contrast).
#include "tools/spritegen/IndexedImage.h"
#include "tools/spritegen/Palette.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace duskrun::spritegen {

struct ArtFigures {
  int pixels = 0;                     // opaque pixels
  std::array<int, Palette::kMaxColours> perColour{}; // opaque pixels by palette index
  // Share of the silhouette's edge pixels (opaque, with a transparent pixel or the
  // image's border beside them) drawn in the outline colour; 0 for art without edges.
  double outlineCoverage = 0;
  double lightness = 0; // mean L* of the opaque pixels
  double contrast = 0;  // standard deviation of that L*

  int coloursUsed() const;
  // The letters of the colours used, most used first, each with its share in
  // percent: "K31 b20 d12".
  std::string letters(const Palette& palette) const;
  // Share of the opaque pixels drawn in palette colour `index`.
  double share(std::uint8_t index) const { return pixels ? double(perColour[index]) / pixels : 0.0; }
};

// CIE L* of an sRGB colour.
double lightnessOf(const std::array<std::uint8_t, 4>& rgba);

ArtFigures measureArt(const IndexedImage& image, const Palette& palette);

// What the tool reports for a sheet: the whole sheet and each of its frames.
struct SheetReport {
  std::string name;
  ArtFigures sheet;
  std::vector<std::pair<std::string, ArtFigures>> frames; // full frame names, in the art file's order
  const ArtFigures* frame(const std::string& fullName) const {
    for (const auto& [name, figures] : frames)
      if (name == fullName) return &figures;
    return nullptr;
  }
};

} // namespace duskrun::spritegen
