/*
 * Encodes pixels as PNG bytes held in a string. The two public functions fill a Picture with the
 * size, colour type, palette and row pointers, and encode() passes it to writePng, which makes the
 * libpng calls. The pixel buffers stay in the public functions and must outlive encode(), because
 * the Picture only points into them.
 */
#include "tools/spritegen/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>

namespace duskrun::spritegen {

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  int colourType = PNG_COLOR_TYPE_PALETTE;
  // The palette and alpha are used for paletted pictures only; both have one entry per colour, in
  // the same order.
  std::vector<png_color> palette;
  std::vector<png_byte> alpha;
  // Pointers into a pixel buffer owned by whoever filled the Picture, one per row from the top.
  std::vector<png_bytep> rows;
};

// Called by libpng for each piece of output; the I/O pointer is the string given to
// png_set_write_fn.
void append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Does nothing, but has to be supplied: libpng's default flush would treat the I/O pointer as a
// FILE.
void flush(png_structp) {}

void warn(png_structp, png_const_charp message) { std::fprintf(stderr, "duskrun-spritegen: libpng: %s\n", message); }

// libpng reports failure by a long jump back here, so nothing with a destructor lives
// in this frame: the picture and the output belong to the caller.
bool writePng(const Picture& picture, std::string& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, warn);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // The jump target must be set before any further libpng call that can fail. From then on, an
  // error in any of them lands here a second time and frees both structures.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, append, flush);
  // Paletted rows compress best as they are, and a fixed filter keeps the bytes fixed.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               picture.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (picture.colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    png_set_tRNS(png, info, picture.alpha.data(), static_cast<int>(picture.alpha.size()), nullptr);
  }
  // The cast is there for libpng's parameter type; with no transforms asked for, the rows are only
  // read.
  png_set_rows(png, info, const_cast<png_bytepp>(picture.rows.data()));
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string encode(const Picture& picture) {
  std::string out;
  // Thrown here and not in writePng, so the exception starts after the libpng structures are
  // freed.
  if (!writePng(picture, out)) throw std::runtime_error("libpng could not encode a picture");
  return out;
}

} // namespace

std::string encodeIndexedPng(const IndexedImage& image, const Palette& palette) {
  Picture picture;
  picture.width = image.width();
  picture.height = image.height();
  for (const auto& colour : palette.colours()) {
    // The order is kept, so a pixel's index is also its PNG palette index.
    picture.palette.push_back({colour.rgba[0], colour.rgba[1], colour.rgba[2]});
    picture.alpha.push_back(colour.rgba[3]);
  }
  std::vector<png_byte> pixels(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width()) + static_cast<std::size_t>(x)] =
          image.at(x, y);
  // Taken once the buffer has its final size, as resizing could move it and leave these pointers
  // dangling.
  for (int y = 0; y < image.height(); ++y)
    picture.rows.push_back(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width()));
  return encode(picture);
}

std::string encodeRgbaPng(int width, int height, const std::vector<std::uint8_t>& rgba) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  // The input must hold width * height * 4 bytes, since the row pointers are worked out from the
  // size alone.
  std::vector<png_byte> pixels(rgba.begin(), rgba.end());
  for (int y = 0; y < height; ++y)
    picture.rows.push_back(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4);
  return encode(picture);
}

} // namespace duskrun::spritegen
