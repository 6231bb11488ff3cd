/*
 * Encodes images with the PNG writer and reads them back through SDL_image, so the result is
 * judged by a separate decoder. Paletted images come from pattern and are compared through the
 * palette's colours; RGBA images are compared byte for byte.
 */
#include "SpritegenFixtures.h"
#include "tools/spritegen/PngWriter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>

namespace duskrun::spritegen {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Decodes with the same library the game loads sheets with, as RGBA bytes.
Surface decode(const std::string& png) {
  // The stream reads straight from the string's memory, so the string must outlive it. The loader
  // leaves the stream open, hence the close below.
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  Surface loaded(IMG_LoadPNG_RW(rw));
  SDL_RWclose(rw);
  if (!loaded) return nullptr;
  // On a little-endian machine this format lies in memory as R, G, B, A, the order pixel() reads.
  return Surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ABGR8888, 0));
}

std::array<std::uint8_t, 4> pixel(SDL_Surface* s, int x, int y) {
  // Rows are stepped by pitch because a surface may pad them beyond four bytes a pixel.
  const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Patterns that exercise literals, short and long repeats and far matches.
IndexedImage pattern(int width, int height, int kind) {
  IndexedImage image(width, height);
  std::uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Unsigned arithmetic wraps by definition and the seed is fixed, so each run builds the same
      // image. The values are taken from the upper bits, as the low ones repeat quickly.
      seed = seed * 1103515245u + 12345u;
      int value = 0;
      // Values stay within 0 to 3, the four entries of the small palette. Kind 1 makes blocks 7
      // wide and 3 high; kind 2 is solid on the left and noisy on the right.
      if (kind == 0) value = (seed >> 16) % 4;
      else if (kind == 1) value = ((x / 7 + y / 3) % 4);
      else value = (x < width / 2) ? 2 : ((seed >> 16) % 3 == 0 ? 3 : 0);
      image.set(x, y, static_cast<std::uint8_t>(value));
    }
  }
  return image;
}

TEST(PngWriter, PalettedImagesDecodeToTheirColours) {
  Palette palette = test::smallPalette();
  const std::vector<std::tuple<int, int, int>> cases{{1, 1, 0}, {7, 3, 0}, {64, 64, 1}, {300, 200, 2}, {640, 90, 0}};
  for (const auto& [w, h, kind] : cases) {
    SCOPED_TRACE(::testing::Message() << w << "x" << h << " kind " << kind);
    IndexedImage image = pattern(w, h, kind);
    Surface decoded = decode(encodeIndexedPng(image, palette));
    ASSERT_TRUE(decoded) << IMG_GetError();
    ASSERT_EQ(decoded->w, w);
    ASSERT_EQ(decoded->h, h);
    // Counted, not asserted pixel by pixel, so a bad image gives one failure and not thousands.
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        auto expected = palette.colours()[image.at(x, y)].rgba;
        auto got = pixel(decoded.get(), x, y);
        // Fully transparent pixels may decode with any colour.
        if (expected[3] == 0 ? got[3] != 0 : got != expected) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(PngWriter, RgbaImagesDecodeExactly) {
  const int w = 33, h = 17;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
  // Alpha varies like the other bytes, and here colours must survive even where alpha is 0.
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 3));
  Surface decoded = decode(encodeRgbaPng(w, h, rgba));
  ASSERT_TRUE(decoded) << IMG_GetError();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const auto* expected = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
      ASSERT_EQ(pixel(decoded.get(), x, y), (std::array<std::uint8_t, 4>{expected[0], expected[1], expected[2], expected[3]}))
          << x << "," << y;
    }
  }
}

} // namespace
} // namespace duskrun::spritegen
