/*
 * Gives the render tests temporary folders, sprites made in code and pixel-level reading of PNG
 * files. Both picture functions load through one helper that converts to 32-bit RGBA, so they can
 * step four bytes a pixel whatever format the file had, and they free the surface it returns.
 * Failures come back in the result instead of being thrown, so callers check it before they trust
 * the numbers.
 */
#include "tests/render/RenderTestSupport.h"

#include "engine/core/Log.h"

#include <SDL_image.h>

#include <cstdlib>
#include <random>

namespace duskrun::test {

ScratchFolder::ScratchFolder(const std::string& name) {
  std::random_device device;
  // Two random numbers in the name keep runs that overlap from sharing a folder.
  path_ = std::filesystem::temp_directory_path() /
          ("duskrun-" + name + "-" + std::to_string(device()) + std::to_string(device()));
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

SpriteRenderer* RenderRig::sprite(const std::string& frame, Vec2 at, const std::string& name) {
  SceneObject* object = engine.world().createObject(name);
  object->transform().setPosition(at);
  auto* renderer = object->addComponent<SpriteRenderer>();
  std::string error;
  // A frame that cannot be resolved is only logged; the renderer is still returned.
  if (!SpriteRef::resolve(frame, renderer->sprite, &error)) logError(error);
  return renderer;
}

namespace {

SDL_Surface* loadRgba(const std::string& file) {
  SDL_Surface* raw = IMG_Load(file.c_str());
  if (!raw) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  return rgba;
}

} // namespace

ImageDiff compareImages(const std::string& a, const std::string& b) {
  ImageDiff out;
  SDL_Surface* sa = loadRgba(a);
  SDL_Surface* sb = loadRgba(b);
  if (sa && sb) {
    out.loaded = true;
    // With different sizes both differences stay 0, so sameSize has to be checked before they mean
    // anything.
    out.sameSize = sa->w == sb->w && sa->h == sb->h;
    if (out.sameSize) {
      double total = 0.0;
      long long differing = 0;
      for (int y = 0; y < sa->h; ++y) {
        // Rows are stepped by pitch because a surface may pad them beyond four bytes a pixel.
        const auto* pa = static_cast<const Uint8*>(sa->pixels) + y * sa->pitch;
        const auto* pb = static_cast<const Uint8*>(sb->pixels) + y * sb->pitch;
        for (int x = 0; x < sa->w; ++x) {
          int worst = 0;
          // Red, green and blue only; a difference in alpha goes unnoticed.
          for (int c = 0; c < 3; ++c) {
            const int d = std::abs(pa[x * 4 + c] - pb[x * 4 + c]);
            total += d;
            worst = std::max(worst, d);
          }
          // One channel is enough: a pixel off by 60 in red alone counts, one off by 48 in all
          // three does not.
          if (worst > 48) ++differing;
        }
      }
      const double pixels = static_cast<double>(sa->w) * sa->h;
      out.meanDifference = total / (pixels * 3.0);
      out.differingShare = static_cast<double>(differing) / pixels;
    }
  }
  for (SDL_Surface* s : {sa, sb})
    if (s) SDL_FreeSurface(s);
  return out;
}

Pixel pixelAt(const std::string& file, int x, int y) {
  Pixel out;
  SDL_Surface* s = loadRgba(file);
  if (!s) return out;
  // A position outside the picture gives the same -1 values as an unreadable file.
  if (x >= 0 && y >= 0 && x < s->w && y < s->h) {
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    out = {p[0], p[1], p[2], p[3]};
  }
  SDL_FreeSurface(s);
  return out;
}

DUSKRUN_COMPONENT(VisibilityLog) {}

} // namespace duskrun::test
