/*
 * Draws a DrawList through SDL, into a visible window or a hidden one whose picture can be saved
 * as PNG. render() fits the fixed reference picture into the output and stores the scale and
 * offset that the drawing methods share through toWindow(). It draws the world once for each
 * camera and then the screen items on top. Images, fonts and text pictures are made at first use
 * and cached, and have to be released before the SDL parts they depend on. screenshot() reads what
 * render() drew, so it belongs between render() and present().
 */
#include "engine/render/SdlBackend.h"

#include "engine/anim/SpriteSheet.h"
#include "engine/assets/Content.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace duskrun {
namespace {

// U+1780..U+17FF in UTF-8: E1 9E 80 .. E1 9F BF.
bool hasKhmer(const std::string& text) {
  // Two bytes settle the match; the bound still asks for a third, so a sequence cut off at the end
  // does not count.
  for (size_t i = 0; i + 2 < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) == 0xE1 &&
        (static_cast<unsigned char>(text[i + 1]) == 0x9E || static_cast<unsigned char>(text[i + 1]) == 0x9F))
      return true;
  return false;
}


// Clamping first keeps the value within a byte: 1.7 becomes 255, and 0.5 gives 127.5, which rounds
// to 128.
Uint8 channel(float v) { return static_cast<Uint8>(std::lround(clamp01(v) * 255.0f)); }

SDL_Color sdlColor(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// A copy of the picture with every texel white, keeping its alpha.
SDL_Surface* silhouette(SDL_Surface* rgba) {
  // Works on a copy because the caller still needs the original colours. The caller frees the
  // result.
  SDL_Surface* white = SDL_DuplicateSurface(rgba);
  if (!white) return nullptr;
  SDL_LockSurface(white);
  for (int y = 0; y < white->h; ++y) {
    // Rows are stepped by pitch, the row length in bytes, which may be more than four times the
    // width.
    auto* row = static_cast<Uint8*>(white->pixels) + y * white->pitch;
    for (int x = 0; x < white->w; ++x) {
      // Expects RGBA32, where bytes 0 to 2 are the colour on any machine. Byte 3, the alpha, is
      // left alone and gives the silhouette its shape.
      row[x * 4 + 0] = 255;
      row[x * 4 + 1] = 255;
      row[x * 4 + 2] = 255;
    }
  }
  SDL_UnlockSurface(white);
  return white;
}

} // namespace

// A failed step logs and returns early. The object can still be destroyed then, and render() and
// screenshot() do nothing without a renderer.
SdlBackend::SdlBackend(Mode mode, const DisplaySettings& settings) : mode_(mode), fullscreen_(settings.fullscreen) {
  // SDL picks its video driver when video starts, so the hint has to come first. The dummy driver
  // needs no display, and the override priority beats an environment setting.
  if (mode == Mode::Offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
  // If video is already running, it belongs to someone else and the destructor must leave it on;
  // ownsVideo_ records which case applies.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      logError("cannot start SDL video: ", SDL_GetError());
      return;
    }
    ownsVideo_ = true;
  }
  // Pixel art: never smooth when scaling.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // With high DPI allowed, the output may have more pixels than the window size says, which is why
  // render() asks the renderer for its size.
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= mode == Mode::Window ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_HIDDEN;
  if (mode == Mode::Window && settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Duskrun", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             static_cast<int>(kReferenceWidth), static_cast<int>(kReferenceHeight), flags);
  if (!window_) {
    logError("cannot open the game window: ", SDL_GetError());
    return;
  }
  if (mode == Mode::Window) {
    SDL_SetWindowMinimumSize(window_, 320, 180);
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (!renderer_) logWarning("no accelerated renderer (", SDL_GetError(), "); drawing in software");
  }
  // Reached in off-screen mode and when the accelerated renderer could not be made.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    logError("cannot create a renderer: ", SDL_GetError());
    return;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  if (TTF_WasInit() == 0) {
    if (TTF_Init() == 0)
      ttfStarted_ = true;
    else
      logError("cannot start the text renderer: ", TTF_GetError());
  }
  // Texture 0: one white texel for plain fills.
  textures_.resize(1);
  SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
  if (white) {
    SDL_FillRect(white, nullptr, SDL_MapRGBA(white->format, 255, 255, 255, 255));
    textures_[0].normal = SDL_CreateTextureFromSurface(renderer_, white);
    // Both variants share one texture here, and the destructor compares the two pointers so that
    // it is not destroyed twice.
    textures_[0].flash = textures_[0].normal;
    textures_[0].w = textures_[0].h = 1;
    // Marks the slot as done, so texture(0) does not go looking for an image file.
    textures_[0].tried = true;
    SDL_SetTextureBlendMode(textures_[0].normal, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(white);
  }
}

SdlBackend::~SdlBackend() {
  // render() gave the cameras this window's scale; with the window gone they go back to 1.
  Camera::setOutputScale(1.0f);
  // Textures belong to the renderer and fonts to the text library, so both are released before
  // their owners are shut down below.
  for (auto& [key, text] : texts_) SDL_DestroyTexture(text.texture);
  for (size_t i = 0; i < textures_.size(); ++i) {
    if (textures_[i].flash && textures_[i].flash != textures_[i].normal) SDL_DestroyTexture(textures_[i].flash);
    if (textures_[i].normal) SDL_DestroyTexture(textures_[i].normal);
  }
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  if (ttfStarted_) TTF_Quit();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Gives the picture for an id, loading it at the first request, or null for a negative id or an
// image that failed. The pointer refers into textures_, so a later call with a larger id may grow
// the vector and make it invalid.
SdlBackend::Texture* SdlBackend::texture(TextureId id) {
  if (id < 0) return nullptr;
  // Ids are used directly as indexes: id 7 with three slots present grows the vector to eight.
  if (static_cast<size_t>(id) >= textures_.size()) textures_.resize(static_cast<size_t>(id) + 1);
  Texture& t = textures_[static_cast<size_t>(id)];
  if (t.tried) return t.normal ? &t : nullptr;
  // Set before loading, so a broken image is logged once and not read from disk again every frame.
  t.tried = true;
  const std::string& path = DrawList::texturePath(id);
  const std::string file = (Content::instance().root() / path).string();
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (!loaded) {
    logError("cannot load image ", file, ": ", IMG_GetError());
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    logError("cannot convert image ", file, ": ", SDL_GetError());
    return nullptr;
  }
  t.w = rgba->w;
  t.h = rgba->h;
  t.normal = SDL_CreateTextureFromSurface(renderer_, rgba);
  // A missing silhouette is not an error; the drawing methods fall back to the normal texture.
  if (SDL_Surface* white = silhouette(rgba)) {
    t.flash = SDL_CreateTextureFromSurface(renderer_, white);
    SDL_FreeSurface(white);
  }
  SDL_FreeSurface(rgba);
  if (!t.normal) {
    logError("cannot make a texture of ", file, ": ", SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t.normal, SDL_BLENDMODE_BLEND);
  if (t.flash) SDL_SetTextureBlendMode(t.flash, SDL_BLENDMODE_BLEND);
  return &t;
}

TTF_Font* SdlBackend::font(const std::string& path, int pixelSize) {
  // A font is opened at one pixel size, so each size of the same file has its own entry and a
  // resized window adds more.
  const std::string key = path + "@" + std::to_string(pixelSize);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  if (!ttfStarted_ && TTF_WasInit() == 0) return nullptr;
  const std::string file = (Content::instance().root() / path).string();
  TTF_Font* f = TTF_OpenFont(file.c_str(), std::max(1, pixelSize));
  // Misses are remembered by path, not by size, so a missing file is logged once however many
  // sizes are asked for. Opening it is still tried again on each call.
  if (!f && !missingFonts_[path]) {
    missingFonts_[path] = true;
    logError("cannot open font ", file, ": ", TTF_GetError());
  }
  if (f) fonts_[key] = f;
  return f;
}

void SdlBackend::viewInWindow(float& x, float& y, float& scale) const {
  x = viewX_;
  y = viewY_;
  scale = scale_;
}

float SdlBackend::pixelsPerUnit(const CameraView* camera) const {
  // Screen items are measured in reference pixels, so one unit is scale_ window pixels. For a
  // camera 10 units high with a pixelRect 360 high at scale 2, one unit is 72. A view without
  // height gives 0, and drawSprite() then draws nothing.
  if (!camera) return scale_;
  const float height = camera->view.max.y - camera->view.min.y;
  return height > 0.0f ? camera->pixelRect.h * scale_ / height : 0.0f;
}

void SdlBackend::toWindow(Vec2 p, const CameraView* camera, float& x, float& y) const {
  if (camera) {
    const Bounds& v = camera->view;
    const ScreenRect& r = camera->pixelRect;
    const float w = v.max.x - v.min.x;
    const float h = v.max.y - v.min.y;
    // World y grows upwards and window y downwards, so y is measured from the top of the view.
    // With a view of 16 by 9 units from the origin and a pixelRect of 320 by 180 at 0,0, the point
    // (8, 9) becomes (160, 0). A view with no width or height maps to the rectangle's edge instead
    // of dividing by zero.
    p = {r.x + (w > 0.0f ? (p.x - v.min.x) / w : 0.0f) * r.w, r.y + (h > 0.0f ? (v.max.y - p.y) / h : 0.0f) * r.h};
  }
  x = viewX_ + p.x * scale_;
  y = viewY_ + p.y * scale_;
}

void SdlBackend::setClip(const DrawKey& key, const CameraView* camera) {
  ScreenRect r = camera ? camera->pixelRect : ScreenRect{0.0f, 0.0f, kReferenceWidth, kReferenceHeight};
  // The key's own clip counts for screen items; with a camera, its pixelRect is used alone.
  if (!camera && !key.clip.empty()) {
    const float x0 = std::max(r.x, key.clip.x), y0 = std::max(r.y, key.clip.y);
    const float x1 = std::min(r.x + r.w, key.clip.x + key.clip.w), y1 = std::min(r.y + r.h, key.clip.y + key.clip.h);
    // Rectangles that do not meet would give a negative size, which is raised to 0.
    r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  SDL_Rect clip{static_cast<int>(std::lround(viewX_ + r.x * scale_)),
                static_cast<int>(std::lround(viewY_ + r.y * scale_)), static_cast<int>(std::lround(r.w * scale_)),
                static_cast<int>(std::lround(r.h * scale_))};
  SDL_RenderSetClipRect(renderer_, &clip);
}

void SdlBackend::render(const DrawList& list, const std::vector<CameraView>& cameras) {
  if (!renderer_) return;
  // Counts drawn pictures, and is the clock by which unused text is let go.
  ++frame_;
  SDL_GetRendererOutputSize(renderer_, &outW_, &outH_);
  // The smaller ratio lets the whole picture fit. If the output is 2 times the reference width but
  // 1.5 times its height, the scale is 1.5 and bars remain at the left and right.
  scale_ = std::min(static_cast<float>(outW_) / kReferenceWidth, static_cast<float>(outH_) / kReferenceHeight);
  // Rounded down so the picture starts on a whole pixel.
  viewX_ = std::floor((static_cast<float>(outW_) - kReferenceWidth * scale_) * 0.5f);
  viewY_ = std::floor((static_cast<float>(outH_) - kReferenceHeight * scale_) * 0.5f);
  // Cameras pick their whole pixel scale on this window from the next frame on.
  Camera::setOutputScale(scale_);

  SDL_RenderSetClipRect(renderer_, nullptr);
  // Black covers the whole output, including the bars that no camera or screen item is meant to
  // fill.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  for (const CameraView& camera : cameras) {
    DrawKey none;
    setClip(none, &camera);
    if (camera.clear) {
      const SDL_Color c = sdlColor(camera.background);
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
      // A null rectangle means the whole target, cut down to the camera's clip set above. A camera
      // that does not clear draws over what earlier cameras left there.
      SDL_RenderFillRect(renderer_, nullptr);
    }
    drawSpace(list, DrawSpace::World, &camera);
  }
  drawSpace(list, DrawSpace::Screen, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);

  // Text pictures not drawn for a while are let go.
  for (auto it = texts_.begin(); it != texts_.end();) {
    // A text last used in picture 100 is kept through 220 and released in 221.
    if (frame_ - it->second.lastUsed > 120) {
      SDL_DestroyTexture(it->second.texture);
      // erase() returns the next entry, so the iterator is stepped by hand only in the other
      // branch.
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlBackend::drawSpace(const DrawList& list, DrawSpace space, const CameraView* camera) {
  list.sorted(space, order_);
  bool clipped = false;
  for (const DrawCommand& c : order_) {
    const DrawKey& key = list.keyOf(c);
    // The mask has 32 bits. An item whose layer is outside 0 to 31 has no bit to test and is drawn
    // for every camera.
    if (camera && key.cullLayer >= 0 && key.cullLayer < 32 && !((camera->mask >> key.cullLayer) & 1u)) continue;
    if (!camera && (!key.clip.empty() || clipped)) {
      setClip(key, nullptr);
      clipped = !key.clip.empty();
    }
    switch (c.kind) {
    case DrawKind::Sprite:
      drawSprite(list.sprites()[c.index], camera);
      break;
    case DrawKind::Rect:
      drawRect(list.rects()[c.index], camera);
      break;
    case DrawKind::Polyline:
      drawPolyline(list, list.polylines()[c.index], camera);
      break;
    case DrawKind::Text:
      // Text belongs to the screen; a text item in world space is passed over.
      if (!camera) drawText(list.texts()[c.index]);
      break;
    case DrawKind::Triangles:
      drawTriangles(list, list.triangles()[c.index], camera);
      break;
    }
  }
}

void SdlBackend::drawSprite(const SpriteItem& item, const CameraView* camera) {
  Texture* t = texture(item.texture);
  if (!t) return;
  SDL_Texture* tex = item.material == DrawMaterial::FlashWhite && t->flash ? t->flash : t->normal;
  SDL_Rect src{item.source.x, item.source.y, item.source.w, item.source.h};
  // An empty source rectangle stands for the whole image.
  if (src.w <= 0 || src.h <= 0) src = {0, 0, t->w, t->h};
  const float ppu = pixelsPerUnit(camera);
  float w = item.size.x * ppu;
  float h = item.size.y * ppu;
  if (w <= 0.0f || h <= 0.0f) return;
  float px = 0.0f, py = 0.0f;
  toWindow(item.position, camera, px, py);
  // A flip mirrors the image inside its box, so the pivot is mirrored too: 0.25 becomes 0.75 and
  // the same spot of the picture stays on the item's position.
  const Vec2 pivot{item.flipX ? 1.0f - item.pivot.x : item.pivot.x, item.flipY ? 1.0f - item.pivot.y : item.pivot.y};
  float x = px - pivot.x * w;
  // The pivot's y counts from the bottom and the window's from the top. With h 40 and pivot.y
  // 0.25, the top edge lies 30 above the position.
  float y = py - (1.0f - pivot.y) * h;
  if (item.rotation == 0.0f) {
    // Snap to whole window pixels: no shimmering edges, no seams between tiles.
    const float x1 = std::round(x + w), y1 = std::round(y + h);
    // Both edges are rounded, not the width. A tile from 0.4 to 10.6 covers 0 to 11, and its
    // neighbour starting at 10.6 also starts at 11.
    x = std::round(x);
    y = std::round(y);
    w = x1 - x;
    h = y1 - y;
    if (w <= 0.0f || h <= 0.0f) return;
  }
  // Offscreen quads cost nothing to skip.
  if (x > static_cast<float>(outW_) || y > static_cast<float>(outH_) || x + w < 0.0f || y + h < 0.0f) {
    // A turned sprite may reach into view although its unturned box lies outside, so it is still
    // drawn.
    if (item.rotation == 0.0f) return;
  }
  const SDL_Color c = sdlColor(item.color);
  // A flash ignores the item's colour and takes just its alpha. Tint and alpha are stored in the
  // shared texture, so they are set again for every sprite.
  if (item.material == DrawMaterial::FlashWhite)
    SDL_SetTextureColorMod(tex, 255, 255, 255);
  else
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(tex, c.a);
  const SDL_FRect dst{x, y, w, h};
  // SDL wants the turning point relative to the box, with y from the top.
  const SDL_FPoint center{pivot.x * w, (1.0f - pivot.y) * h};
  const int flip = (item.flipX ? SDL_FLIP_HORIZONTAL : 0) | (item.flipY ? SDL_FLIP_VERTICAL : 0);
  // SDL turns clockwise for positive angles; the minus sign makes a positive rotation turn
  // counterclockwise.
  SDL_RenderCopyExF(renderer_, tex, &src, &dst, -static_cast<double>(item.rotation), &center,
                    static_cast<SDL_RendererFlip>(flip));
}

void SdlBackend::drawRect(const RectItem& item, const CameraView* camera) {
  float x0, y0, x1, y1;
  // World corners count from the bottom-left, screen corners from the top-left.
  if (camera) {
    // Finds the corners that are top-left and bottom-right in the window. A world rectangle at (2,
    // 1) of size (3, 4) gives (2, 5) and (5, 1).
    toWindow(item.corner + Vec2{0.0f, item.size.y}, camera, x0, y0);
    toWindow(item.corner + Vec2{item.size.x, 0.0f}, camera, x1, y1);
  } else {
    toWindow(item.corner, nullptr, x0, y0);
    toWindow(item.corner + item.size, nullptr, x1, y1);
  }
  const SDL_Color c = sdlColor(item.color);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  const SDL_FRect r{std::round(x0), std::round(y0), std::round(x1) - std::round(x0), std::round(y1) - std::round(y0)};
  if (item.filled) {
    SDL_RenderFillRectF(renderer_, &r);
    return;
  }
  // The outline is at least one pixel thick and lies inside the rectangle. Its width follows the
  // window scale, not the camera's zoom.
  const float lw = std::max(1.0f, std::round(item.lineWidth * scale_));
  const SDL_FRect edges[4] = {
      {r.x, r.y, r.w, lw}, {r.x, r.y + r.h - lw, r.w, lw}, {r.x, r.y, lw, r.h}, {r.x + r.w - lw, r.y, lw, r.h}};
  SDL_RenderFillRectsF(renderer_, edges, 4);
}

void SdlBackend::drawPolyline(const DrawList& list, const PolylineItem& item, const CameraView* camera) {
  const auto& points = list.points();
  const SDL_Color c = sdlColor(item.color);
  // Half the line's thickness in window pixels, with a minimum thickness of one pixel.
  const float half = std::max(1.0f, item.lineWidth * scale_) * 0.5f;
  std::vector<SDL_Vertex> quads;
  const size_t n = item.pointCount;
  // A closed line of 4 points has 4 segments, the last returning to the first point through the
  // modulo below; an open one has 3.
  const size_t segments = item.closed ? n : n - 1;
  quads.reserve(segments * 6);
  for (size_t i = 0; i < segments; ++i) {
    float ax, ay, bx, by;
    toWindow(points[item.firstPoint + i], camera, ax, ay);
    toWindow(points[item.firstPoint + (i + 1) % n], camera, bx, by);
    float dx = bx - ax, dy = by - ay;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Two points on the same spot have no direction, and dividing by the length would fail.
    if (len <= 0.0f) continue;
    // Each segment a thin quad, a little longer so corners close.
    const float ux = dx / len * half, uy = dy / len * half;
    // The direction turned by a quarter, already half a line width long. From (10, 20) to (30, 20)
    // at width 2, the quad covers x 9 to 31 and y 19 to 21.
    const float nx = -uy, ny = ux;
    const SDL_FPoint p[4] = {{ax - ux + nx, ay - uy + ny},
                             {bx + ux + nx, by + uy + ny},
                             {bx + ux - nx, by + uy - ny},
                             {ax - ux - nx, ay - uy - ny}};
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (int k : idx) quads.push_back({p[k], c, {0.0f, 0.0f}});
  }
  if (!quads.empty()) SDL_RenderGeometry(renderer_, nullptr, quads.data(), static_cast<int>(quads.size()), nullptr, 0);
}

void SdlBackend::drawTriangles(const DrawList& list, const TrianglesItem& item, const CameraView* camera) {
  Texture* t = texture(item.texture);
  // Without a usable texture the triangles are still drawn, filled with their vertex colours
  // alone.
  SDL_Texture* tex = t ? (item.material == DrawMaterial::FlashWhite && t->flash ? t->flash : t->normal) : nullptr;
  if (tex) {
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
  }
  std::vector<SDL_Vertex> vertices;
  vertices.reserve(item.vertexCount);
  for (std::uint32_t i = 0; i < item.vertexCount; ++i) {
    const DrawVertex& v = list.vertices()[item.firstVertex + i];
    SDL_Vertex out;
    toWindow(v.position, camera, out.position.x, out.position.y);
    out.color = sdlColor(v.color);
    out.tex_coord = {v.uv.x, v.uv.y};
    vertices.push_back(out);
  }
  // No index list is passed, so SDL takes the vertices three at a time, each three forming one
  // triangle.
  SDL_RenderGeometry(renderer_, tex, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
}

namespace {

// The next code point of UTF-8 text; a broken byte reads as itself.
std::uint32_t nextCodePoint(const std::string& text, size_t& at) {
  // The position moves on by at least one byte, so a loop over the text comes to an end even on
  // broken input.
  const auto lead = static_cast<unsigned char>(text[at++]);
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // The lead byte tells how many bytes follow and gives the top bits. E1 9E 80 starts with 1,
  // becomes 0x5E and then 0x1780.
  std::uint32_t code = extra == 3 ? lead & 0x07u : extra == 2 ? lead & 0x0Fu : extra == 1 ? lead & 0x1Fu : lead;
  // Stops at a byte that is not a continuation, leaving it to be read as the next character.
  while (extra-- > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
    code = code << 6 | (static_cast<unsigned char>(text[at++]) & 0x3Fu);
  return code;
}

bool endsWith(const std::string& s, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  // The length test comes first because the subtraction would wrap around for a string shorter
  // than the tail.
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

void SdlBackend::drawPixelText(const TextItem& item) {
  auto found = pixelFonts_.find(item.font);
  // A sheet that cannot be read is stored as null, so it is tried and logged once. Cutting five
  // characters relies on drawText() having checked for ".json".
  if (found == pixelFonts_.end()) {
    // "sprites/font.json" is the sheet "sprites/font".
    auto sheet = SpriteSheet::load(std::string_view(item.font).substr(0, item.font.size() - 5));
    if (!sheet) logError("cannot read the pixel font ", item.font);
    found = pixelFonts_.emplace(item.font, std::move(sheet)).first;
  }
  const SpriteSheet* sheet = found->second.get();
  if (!sheet) return;
  Texture* t = texture(DrawList::texture(sheet->imagePath));
  if (!t) return;
  // Glyphs are "<sheet>/<code point in hex>"; the sheet is named as its file.
  const std::string_view path = std::string_view(item.font).substr(0, item.font.size() - 5);
  const size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  char key[64];
  auto glyph = [&](std::uint32_t code) -> const SpriteFrame* {
    // A space in the sheet "font" is looked up as "font/0020".
    std::snprintf(key, sizeof key, "%.*s/%04x", static_cast<int>(name.size()), name.data(), code);
    return sheet->frame(key);
  };
  const SpriteFrame* space = glyph(' ');
  const SpriteFrame* unknown = glyph('?');
  // The space glyph sets the line height and the gap between words, so nothing can be laid out
  // without it.
  if (!space) return;
  // Neighbouring glyphs share their outline column; a line is its glyphs' widths less
  // one each, plus the last outline.
  const int cell = space->h - 1;
  // A whole-number scale keeps the font's pixels square and equal. With a cell of 8, pixelSize 16
  // and scale_ 1.5, the scale is 24 / 8 = 3.
  const int scale = std::max(1, static_cast<int>(std::lround(static_cast<float>(item.pixelSize) * scale_ / cell)));
  // A glyph 6 wide at scale 3 moves the pen by 15, so the next one covers its last column.
  auto advance = [&](const SpriteFrame* g) { return (g->w - 1) * scale; };

  // Layout runs in two passes: this one collects the glyphs and, in lineEnds_, the index just past
  // each line's last glyph. Alignment needs finished line widths, so drawing comes after.
  glyphs_.clear();
  lineEnds_.clear();
  const float wrap = item.wrapWidth > 0.0f ? item.wrapWidth * scale_ : 0.0f;
  int lineWidth = 0;
  size_t lineStart = 0, lastSpace = std::string::npos;
  for (size_t at = 0; at < item.text.size();) {
    const std::uint32_t code = nextCodePoint(item.text, at);
    if (code == '\n') {
      lineEnds_.push_back(glyphs_.size());
      lineStart = glyphs_.size();
      lineWidth = 0;
      lastSpace = std::string::npos;
      continue;
    }
    const SpriteFrame* g = glyph(code);
    if (!g) g = unknown ? unknown : space;
    // A missing glyph shown as a space also counts as a place to break.
    if (g == space) lastSpace = glyphs_.size();
    glyphs_.push_back(g);
    lineWidth += advance(g);
    // Break at the last space once the line is too wide for the rectangle.
    if (wrap > 0.0f && static_cast<float>(lineWidth + scale) > wrap && lastSpace != std::string::npos &&
        lastSpace > lineStart) {
      // Take "ab cd" with advances of 10, scale 2 and wrap 45. After "d" the width is 50 + 2, so
      // the line ends at index 2, the next starts at 3, and "cd" is measured again as 20. A word
      // with no space before it on its line runs past the edge.
      lineEnds_.push_back(lastSpace);
      lineStart = lastSpace + 1;
      lineWidth = 0;
      for (size_t i = lineStart; i < glyphs_.size(); ++i) lineWidth += advance(glyphs_[i]);
      lastSpace = std::string::npos;
    }
  }
  // Closes the last line, which has no break of its own.
  lineEnds_.push_back(glyphs_.size());

  float rx, ry;
  toWindow({item.rect.x, item.rect.y}, nullptr, rx, ry);
  const float rw = item.rect.w * scale_, rh = item.rect.h * scale_;
  const int lineHeight = cell * scale + static_cast<int>(std::lround(item.lineSpacing * cell * scale));
  // The extra scale is the outline row below the last line.
  const int blockHeight = static_cast<int>(lineEnds_.size()) * lineHeight + scale;
  float top = ry;
  if (item.verticalAlign == TextVerticalAlign::Middle) top = ry + (rh - static_cast<float>(blockHeight)) * 0.5f;
  else if (item.verticalAlign == TextVerticalAlign::Bottom) top = ry + rh - static_cast<float>(blockHeight);
  const SDL_Color c = sdlColor(item.color);
  // One tint serves the whole text, as its glyphs come from the same texture.
  SDL_SetTextureColorMod(t->normal, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t->normal, c.a);
  size_t begin = 0;
  for (size_t line = 0; line < lineEnds_.size(); ++line) {
    const size_t end = lineEnds_[line];
    // A space where the line was broken is not drawn at its end.
    int width = scale;
    for (size_t i = begin; i < end; ++i) width += advance(glyphs_[i]);
    float left = rx;
    if (item.align == TextAlign::Center) left = rx + (rw - static_cast<float>(width)) * 0.5f;
    else if (item.align == TextAlign::Right) left = rx + rw - static_cast<float>(width);
    // Whole window pixels for the line; every glyph a whole number of them from there.
    int x = static_cast<int>(std::lround(left));
    const int y = static_cast<int>(std::lround(top)) + static_cast<int>(line) * lineHeight;
    for (size_t i = begin; i < end; ++i) {
      const SpriteFrame* g = glyphs_[i];
      // A space moves the pen but has nothing to draw.
      if (g != space) {
        const SDL_Rect src{g->x, g->y, g->w, g->h};
        const SDL_Rect dst{x, y, g->w * scale, g->h * scale};
        SDL_RenderCopy(renderer_, t->normal, &src, &dst);
      }
      x += advance(g);
    }
    begin = end < glyphs_.size() && glyphs_[end] == space ? end + 1 : end;
  }
}

void SdlBackend::drawText(const TextItem& item) {
  if (item.text.empty() || item.font.empty()) return;
  if (endsWith(item.font, ".json")) return drawPixelText(item);
  // Rendered at the window's own size so text stays sharp at any scale.
  const int size = std::max(1, static_cast<int>(std::lround(static_cast<float>(item.pixelSize) * scale_)));
  TTF_Font* f = font(item.font, size);
  if (!f) return;
  const int wrap = item.wrapWidth > 0.0f ? std::max(1, static_cast<int>(std::lround(item.wrapWidth * scale_))) : 0;
  // The separator keeps neighbouring fields from running together. Colour and vertical alignment
  // are not part of the key because they are applied when the picture is placed, so text that
  // changes colour reuses its picture.
  const std::string key = item.font + "\x1f" + std::to_string(size) + "\x1f" + std::to_string(wrap) + "\x1f" +
                          std::to_string(static_cast<int>(item.align)) + "\x1f" + std::to_string(item.lineSpacing) +
                          "\x1f" + item.text;
  TextTexture* text = nullptr;
  if (auto it = texts_.find(key); it != texts_.end()) {
    text = &it->second;
  } else {
    // The shaper needs the script: without it Khmer vowels and subscripts come out as
    // dotted circles beside their consonants.
    TTF_SetFontScriptName(f, hasKhmer(item.text) ? "Khmr" : "Zyyy");
    // Aligns the lines with one another inside the picture; placing the picture in the item's
    // rectangle is done below.
    TTF_SetFontWrappedAlign(f, item.align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                               : item.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                : TTF_WRAPPED_ALIGN_LEFT);
    // Rendered in white so the tint at drawing time gives the exact colour. A wrap of 0 breaks at
    // newlines alone.
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(f, item.text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap));
    if (!surface) return;
    TextTexture made;
    made.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    made.w = surface->w;
    made.h = surface->h;
    SDL_FreeSurface(surface);
    if (!made.texture) return;
    SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
    // From here texts_ owns the texture, until it goes unused for long enough or the back end is
    // destroyed.
    text = &texts_.emplace(key, made).first->second;
  }
  // Marks the text as in use, which keeps render() from releasing it.
  text->lastUsed = frame_;
  float rx, ry;
  toWindow({item.rect.x, item.rect.y}, nullptr, rx, ry);
  const float rw = item.rect.w * scale_, rh = item.rect.h * scale_;
  const float w = static_cast<float>(text->w), h = static_cast<float>(text->h);
  // Starts at the left and top edges. Centred, a picture 80 wide in a rectangle 200 wide moves 60
  // to the right.
  float x = rx, y = ry;
  if (item.align == TextAlign::Center)
    x = rx + (rw - w) * 0.5f;
  else if (item.align == TextAlign::Right)
    x = rx + rw - w;
  if (item.verticalAlign == TextVerticalAlign::Middle)
    y = ry + (rh - h) * 0.5f;
  else if (item.verticalAlign == TextVerticalAlign::Bottom)
    y = ry + rh - h;
  const SDL_Color c = sdlColor(item.color);
  SDL_SetTextureColorMod(text->texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(text->texture, c.a);
  // The position is rounded and the size left as made, so each texel lands on one window pixel.
  const SDL_FRect dst{std::round(x), std::round(y), w, h};
  SDL_RenderCopyF(renderer_, text->texture, nullptr, &dst);
}

bool SdlBackend::screenshot(const std::string& file) {
  if (!renderer_) return false;
  int w = 0, h = 0;
  // Asked afresh, so the picture has the output's full size, bars included.
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!shot) {
    logError("screenshot ", file, ": ", SDL_GetError());
    return false;
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, shot->pixels, shot->pitch) == 0;
  if (!ok) logError("screenshot ", file, ": cannot read the picture: ", SDL_GetError());
  if (ok && IMG_SavePNG(shot, file.c_str()) != 0) {
    logError("screenshot ", file, ": cannot write it: ", IMG_GetError());
    ok = false;
  }
  // Success and failure both pass here, so the surface is freed either way.
  SDL_FreeSurface(shot);
  if (ok) logInfo("screenshot written to ", file);
  return ok;
}

void SdlBackend::present() {
  if (renderer_) SDL_RenderPresent(renderer_);
}

void SdlBackend::setFullscreen(bool on) {
  // An off-screen window stays hidden and has no fullscreen state to switch.
  if (!window_ || mode_ != Mode::Window) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    logWarning("cannot switch fullscreen: ", SDL_GetError());
    return;
  }
  // Changed after SDL agrees, so a failed switch leaves the flag matching the window and the next
  // key press tries the same change again.
  fullscreen_ = on;
}

void SdlBackend::setVsync(bool on) {
  if (renderer_ && SDL_RenderSetVSync(renderer_, on ? 1 : 0) != 0) logWarning("cannot change vsync: ", SDL_GetError());
}

void SdlBackend::platformEvent(const void* nativeEvent) {
  // The pointer has to be to an SDL_Event; null is ignored.
  const auto* e = static_cast<const SDL_Event*>(nativeEvent);
  if (!e || !window_) return;
  // The id is compared so that focus changes of another window do not count.
  if (e->type == SDL_WINDOWEVENT && e->window.windowID == SDL_GetWindowID(window_)) {
    if (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
      focused_ = true;
    else if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST)
      focused_ = false;
  } else if (e->type == SDL_KEYDOWN && !e->key.repeat) {
    // Repeats are left out above, as holding the key would switch back and forth. Either Alt key
    // works with Enter.
    const bool altEnter = e->key.keysym.sym == SDLK_RETURN && (e->key.keysym.mod & KMOD_ALT);
    if (e->key.keysym.sym == SDLK_F11 || altEnter) setFullscreen(!fullscreen_);
  }
}

} // namespace duskrun
