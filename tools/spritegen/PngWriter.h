#pragma once
// PNG encoding through libpng, with every choice that shapes the bytes fixed (no
// filter, zlib level 9, no time or text chunks), so the same pixels give the same
// file on every run: the committed sheets can be checked byte for byte.
#include "tools/spritegen/IndexedImage.h"
#include "tools/spritegen/Palette.h"

#include <cstdint>
#include <string>
#include <vector>

namespace duskrun::spritegen {

// An 8-bit paletted PNG (PLTE + tRNS) holding the palette in its own order.
std::string encodeIndexedPng(const IndexedImage& image, const Palette& palette);

// A plain RGBA PNG, for pictures that are not drawn from the palette (contact sheets).
std::string encodeRgbaPng(int width, int height, const std::vector<std::uint8_t>& rgba);

} // namespace duskrun::spritegen
