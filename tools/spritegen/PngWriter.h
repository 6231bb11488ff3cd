#pragma once
// PNG encoding of our own, so that the same pixels always give the same bytes on
// every machine: the committed sheets can then be checked byte for byte.
#include "tools/spritegen/IndexedImage.h"
#include "tools/spritegen/Palette.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace duskrun::spritegen {

// An 8-bit paletted PNG (PLTE + tRNS) holding the palette in its own order.
std::string encodeIndexedPng(const IndexedImage& image, const Palette& palette);

// A plain RGBA PNG, for pictures that are not drawn from the palette (contact sheets).
std::string encodeRgbaPng(int width, int height, const std::vector<std::uint8_t>& rgba);

// zlib stream of data (fixed Huffman codes with LZ77 matching).
std::string zlibCompress(std::string_view data);

std::uint32_t crc32(std::string_view data);

} // namespace duskrun::spritegen
