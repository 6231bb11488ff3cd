#include "tools/spritegen/PngWriter.h"

#include <algorithm>
#include <array>

namespace duskrun::spritegen {

namespace {

class BitWriter {
public:
  explicit BitWriter(std::string& out) : out_(out) {}
  // Deflate packs bits starting from the least significant one.
  void put(std::uint32_t bits, int count) {
    acc_ |= bits << count_;
    count_ += count;
    while (count_ >= 8) {
      out_.push_back(static_cast<char>(acc_ & 0xffu));
      acc_ >>= 8;
      count_ -= 8;
    }
  }
  // Huffman codes are defined most significant bit first.
  void putCode(std::uint32_t code, int length) {
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    put(reversed, length);
  }
  void flush() {
    if (count_ > 0) out_.push_back(static_cast<char>(acc_ & 0xffu));
    acc_ = 0;
    count_ = 0;
  }

private:
  std::string& out_;
  std::uint32_t acc_ = 0;
  int count_ = 0;
};

constexpr std::array<int, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistBase{1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistExtra{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void putLiteralSymbol(BitWriter& bits, int symbol) {
  if (symbol < 144) bits.putCode(static_cast<std::uint32_t>(0x30 + symbol), 8);
  else if (symbol < 256) bits.putCode(static_cast<std::uint32_t>(0x190 + symbol - 144), 9);
  else if (symbol < 280) bits.putCode(static_cast<std::uint32_t>(symbol - 256), 7);
  else bits.putCode(static_cast<std::uint32_t>(0xc0 + symbol - 280), 8);
}

void putMatch(BitWriter& bits, int length, int distance) {
  int l = 28;
  while (kLengthBase[static_cast<std::size_t>(l)] > length) --l;
  putLiteralSymbol(bits, 257 + l);
  bits.put(static_cast<std::uint32_t>(length - kLengthBase[static_cast<std::size_t>(l)]), kLengthExtra[static_cast<std::size_t>(l)]);
  int d = 29;
  while (kDistBase[static_cast<std::size_t>(d)] > distance) --d;
  bits.putCode(static_cast<std::uint32_t>(d), 5);
  bits.put(static_cast<std::uint32_t>(distance - kDistBase[static_cast<std::size_t>(d)]), kDistExtra[static_cast<std::size_t>(d)]);
}

std::uint32_t adler32(std::string_view data) {
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

void putBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xffu));
}

void putChunk(std::string& png, const char* type, const std::string& body) {
  putBigEndian(png, static_cast<std::uint32_t>(body.size()));
  std::string typed = std::string(type, 4) + body;
  png += typed;
  putBigEndian(png, crc32(typed));
}

std::string header(int width, int height, char colourType) {
  std::string ihdr;
  putBigEndian(ihdr, static_cast<std::uint32_t>(width));
  putBigEndian(ihdr, static_cast<std::uint32_t>(height));
  ihdr += std::string{8, colourType, 0, 0, 0}; // depth 8, deflate, adaptive filters, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  putChunk(png, "IHDR", ihdr);
  return png;
}

} // namespace

std::uint32_t crc32(std::string_view data) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xffffffffu;
  for (unsigned char byte : data) c = table[(c ^ byte) & 0xffu] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

std::string zlibCompress(std::string_view data) {
  constexpr int kWindow = 32768;
  constexpr int kMaxMatch = 258;
  constexpr int kMaxChain = 128;
  constexpr int kHashSize = 1 << 15;
  std::string out{"\x78\x01", 2};
  BitWriter bits(out);
  bits.put(1, 1); // the only block is the last one
  bits.put(1, 2); // fixed Huffman codes

  const int n = static_cast<int>(data.size());
  std::vector<int> head(kHashSize, -1);
  std::vector<int> prev(static_cast<std::size_t>(n), -1);
  auto hashAt = [&](int i) {
    auto b = [&](int k) { return static_cast<unsigned>(static_cast<unsigned char>(data[static_cast<std::size_t>(i + k)])); };
    return static_cast<int>(((b(0) << 10) ^ (b(1) << 5) ^ b(2)) & (kHashSize - 1));
  };
  auto insert = [&](int i) {
    if (i + 2 >= n) return;
    int h = hashAt(i);
    prev[static_cast<std::size_t>(i)] = head[static_cast<std::size_t>(h)];
    head[static_cast<std::size_t>(h)] = i;
  };

  int i = 0;
  while (i < n) {
    int bestLength = 0, bestDistance = 0;
    if (i + 2 < n) {
      int candidate = head[static_cast<std::size_t>(hashAt(i))];
      for (int chain = 0; candidate >= 0 && i - candidate <= kWindow && chain < kMaxChain; ++chain) {
        int length = 0;
        const int limit = std::min(kMaxMatch, n - i);
        while (length < limit && data[static_cast<std::size_t>(candidate + length)] == data[static_cast<std::size_t>(i + length)]) ++length;
        if (length > bestLength) {
          bestLength = length;
          bestDistance = i - candidate;
          if (length == limit) break;
        }
        candidate = prev[static_cast<std::size_t>(candidate)];
      }
    }
    if (bestLength >= 3) {
      putMatch(bits, bestLength, bestDistance);
      for (int k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      putLiteralSymbol(bits, static_cast<unsigned char>(data[static_cast<std::size_t>(i)]));
      insert(i);
      ++i;
    }
  }
  putLiteralSymbol(bits, 256);
  bits.flush();
  putBigEndian(out, adler32(data));
  return out;
}

std::string encodeIndexedPng(const IndexedImage& image, const Palette& palette) {
  std::string png = header(image.width(), image.height(), 3);
  std::string plte, trns;
  for (const auto& colour : palette.colours()) {
    plte.append({static_cast<char>(colour.rgba[0]), static_cast<char>(colour.rgba[1]), static_cast<char>(colour.rgba[2])});
    trns.push_back(static_cast<char>(colour.rgba[3]));
  }
  putChunk(png, "PLTE", plte);
  putChunk(png, "tRNS", trns);
  std::string raw;
  raw.reserve(static_cast<std::size_t>((image.width() + 1) * image.height()));
  for (int y = 0; y < image.height(); ++y) {
    raw.push_back(0); // no filter: paletted rows compress best as they are
    for (int x = 0; x < image.width(); ++x) raw.push_back(static_cast<char>(image.at(x, y)));
  }
  putChunk(png, "IDAT", zlibCompress(raw));
  putChunk(png, "IEND", "");
  return png;
}

std::string encodeRgbaPng(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::string png = header(width, height, 6);
  std::string raw;
  raw.reserve(static_cast<std::size_t>((width * 4 + 1) * height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const auto* row = rgba.data() + static_cast<std::size_t>(y * width * 4);
    raw.append(reinterpret_cast<const char*>(row), static_cast<std::size_t>(width * 4));
  }
  putChunk(png, "IDAT", zlibCompress(raw));
  putChunk(png, "IEND", "");
  return png;
}

} // namespace duskrun::spritegen
