/*
 * Turns a sprite frame and its object's transform into draw items, and computes a world box for
 * them. buildDraw emits one item in Simple and Sized mode, or a grid of items in Tiled mode;
 * worldBounds works from the same frame, scale and size. Both stop early when there is no sprite
 * or the colour is fully transparent.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/SceneObject.h"

#include <cmath>

namespace duskrun {
namespace {

[[maybe_unused]] const bool kModeNames = registerEnum<SpriteDrawMode>(
    {{"Simple", SpriteDrawMode::Simple}, {"Sized", SpriteDrawMode::Sized}, {"Tiled", SpriteDrawMode::Tiled}});

TextureId textureOf(const SpriteSheet& sheet) {
  // One lookup per sheet rather than per sprite per frame.
  // The path is compared too: a sheet reloaded at the same address may name another image.
  thread_local const SpriteSheet* last = nullptr;
  thread_local std::string lastPath;
  thread_local TextureId lastId = kWhiteTexture;
  // There is one remembered sheet per thread: a run of sprites from the same sheet skips the
  // lookup, while alternating between two sheets repeats it each time.
  if (&sheet != last || sheet.imagePath != lastPath) {
    last = &sheet;
    lastPath = sheet.imagePath;
    lastId = DrawList::texture(sheet.imagePath);
  }
  return lastId;
}

} // namespace

DrawMaterial SpriteRenderer::currentMaterial() const {
  // The override wins over the material asset, so clearing it brings the asset's own look back.
  if (flashOverride_) return DrawMaterial::FlashWhite;
  return material ? material->drawMaterial() : DrawMaterial::Normal;
}

Vec2 SpriteRenderer::frameSize() const {
  if (!sprite) return {};
  // A 32 by 16 pixel frame at 16 pixels per unit is 2 by 1 world units.
  const float ppu = sprite.sheet->pixelsPerUnit;
  return {static_cast<float>(sprite.frame->w) / ppu, static_cast<float>(sprite.frame->h) / ppu};
}

bool SpriteRenderer::worldBounds(Bounds& out) const {
  if (!sprite || color.a <= 0.0f) return false;
  const Transform& t = transform();
  const Vec2 scale = t.lossyScale();
  const Vec2 base = drawMode == SpriteDrawMode::Simple ? frameSize() : size;
  const Vec2 extent{base.x * std::fabs(scale.x), base.y * std::fabs(scale.y)};
  Vec2 pivot = sprite.frame->normalizedPivot();
  // A negative scale and a set flip flag cancel out and leave the pivot alone; either one by
  // itself mirrors it, so 0.25 becomes 0.75.
  if ((scale.x < 0.0f) != flipX) pivot.x = 1.0f - pivot.x;
  if ((scale.y < 0.0f) != flipY) pivot.y = 1.0f - pivot.y;
  const Vec2 origin = t.position();
  // Tiles are drawn unrotated, so the box ignores the object's rotation in that mode.
  const float degrees = drawMode == SpriteDrawMode::Tiled ? 0.0f : t.rotation();
  // Corners are measured from the pivot, so rotating them turns the rectangle about the object's
  // position.
  const Vec2 corners[4] = {{-pivot.x * extent.x, -pivot.y * extent.y},
                           {(1.0f - pivot.x) * extent.x, -pivot.y * extent.y},
                           {(1.0f - pivot.x) * extent.x, (1.0f - pivot.y) * extent.y},
                           {-pivot.x * extent.x, (1.0f - pivot.y) * extent.y}};
  out = Bounds::around(origin + rotate(corners[0], degrees));
  for (int i = 1; i < 4; ++i) out.include(origin + rotate(corners[i], degrees));
  return true;
}

void SpriteRenderer::buildDraw(DrawList& list) {
  if (!sprite || color.a <= 0.0f) return;
  const Transform& t = transform();
  const Vec2 scale = t.lossyScale();
  const SpriteFrame& frame = *sprite.frame;
  SpriteItem item;
  item.key = drawKey();
  item.texture = textureOf(*sprite.sheet);
  item.source = {frame.x, frame.y, frame.w, frame.h};
  item.position = t.position();
  item.pivot = frame.normalizedPivot();
  item.flipX = (scale.x < 0.0f) != flipX;
  item.flipY = (scale.y < 0.0f) != flipY;
  item.color = color;
  item.material = currentMaterial();
  const Vec2 absScale{std::fabs(scale.x), std::fabs(scale.y)};
  if (drawMode != SpriteDrawMode::Tiled) {
    const Vec2 base = drawMode == SpriteDrawMode::Simple ? frameSize() : size;
    item.size = Vec2::scale(base, absScale);
    item.rotation = t.rotation();
    list.addSprite(item);
    return;
  }
  // Tiled: whole frames from the area's bottom-left, the last row and column cut to fit.
  const Vec2 tile = Vec2::scale(frameSize(), absScale);
  const Vec2 area = Vec2::scale(size, absScale);
  // Nothing to fill, and the divisions below need a tile size above zero.
  if (tile.x <= 0.0f || tile.y <= 0.0f || area.x <= 0.0f || area.y <= 0.0f) return;
  Vec2 pivot = frame.normalizedPivot();
  // The pivot places the area as a whole; from here on each tile is placed by its own bottom-left
  // corner.
  const Vec2 origin = item.position - Vec2{pivot.x * area.x, pivot.y * area.y};
  // The small subtraction stops rounding error from adding a sliver of a column: 3.00001 tiles
  // give 3 columns, while 2.5 also give 3, the last one half as wide.
  const int columns = static_cast<int>(std::ceil(area.x / tile.x - 1e-4f));
  const int rows = static_cast<int>(std::ceil(area.y / tile.y - 1e-4f));
  item.pivot = {0.0f, 0.0f};
  item.rotation = 0.0f;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const float w = std::min(tile.x, area.x - static_cast<float>(c) * tile.x);
      const float h = std::min(tile.y, area.y - static_cast<float>(r) * tile.y);
      // The source is cut in the same proportion as the tile, so texels keep their size: with 16
      // pixel frames on tiles 2 units wide, a remainder of 0.5 units takes 4 pixels. At least one
      // pixel is kept, so a very thin remainder still has a source.
      const int srcW = std::max(1, static_cast<int>(std::lround(static_cast<float>(frame.w) * w / tile.x)));
      const int srcH = std::max(1, static_cast<int>(std::lround(static_cast<float>(frame.h) * h / tile.y)));
      // Cut from the frame's bottom-left, since tiles grow up from the area's bottom.
      item.source = {frame.x, frame.y + frame.h - srcH, srcW, srcH};
      item.position = origin + Vec2{static_cast<float>(c) * tile.x, static_cast<float>(r) * tile.y};
      item.size = {w, h};
      list.addSprite(item);
    }
  }
}

DUSKRUN_COMPONENT(SpriteRenderer) {
  type.base<Renderer>()
      .field("sprite", &SpriteRenderer::sprite)
      .field("color", &SpriteRenderer::color)
      .field("flipX", &SpriteRenderer::flipX)
      .field("flipY", &SpriteRenderer::flipY)
      .field("drawMode", &SpriteRenderer::drawMode)
      .field("size", &SpriteRenderer::size)
      .field("material", &SpriteRenderer::material);
}

} // namespace duskrun
