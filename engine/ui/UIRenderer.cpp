/*
 * Walks the canvases from the bottom one to the topmost and turns their images and texts into
 * rectangles, sprites, triangles and text items of the current draw list. draw() lays everything
 * out first; drawCanvas then gives all items of a canvas one DrawKey, so inside a canvas it is the
 * order of adding that decides what covers what. Geometry is worked out in canvas units with y up
 * and goes through Canvas::toReference on its way out, after which y grows downwards and boxes are
 * placed by their top-left corner. The frame of the selected element comes last on its own canvas.
 */
#include "engine/ui/UIRenderer.h"

// Without the drawing module there is nothing to turn canvases into.
#ifdef DUSKRUN_UI_DRAWS

#include "engine/core/SceneObject.h"
#include "engine/core/SystemRegistry.h"
#include "engine/render/DrawList.h"
#include "engine/render/SortingLayers.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UISlice.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIText.h"

#include <algorithm>
#include <cmath>

namespace duskrun {
namespace {

// Mapped by name rather than cast, so the two enums need not list their values in the same order;
// whatever is not matched falls to Left here and to Top below.
TextAlign toDraw(UITextAlign a) {
  return a == UITextAlign::Center ? TextAlign::Center : a == UITextAlign::Right ? TextAlign::Right : TextAlign::Left;
}
TextVerticalAlign toDraw(UITextVerticalAlign a) {
  return a == UITextVerticalAlign::Middle   ? TextVerticalAlign::Middle
         : a == UITextVerticalAlign::Bottom ? TextVerticalAlign::Bottom
                                            : TextVerticalAlign::Top;
}

// Triangles in reference pixels with texture coordinates from the image's top-left.
void addTriangles(const Canvas& canvas, DrawList& list, const DrawKey& key, TextureId texture,
                  const std::vector<Vec2>& points, bool asFan, const UIRect& whole, Color color) {
  std::vector<DrawVertex> vertices;
  // Texture coordinates are the point's share of the whole rectangle, not of the part shown, so a
  // cropped part keeps its own piece of the picture. A point a quarter of the way up gets v =
  // 0.75, because v counts from the top. The 1e-4 floor keeps the division finite.
  auto vertex = [&](Vec2 p) {
    const Vec2 f{(p.x - whole.min.x) / std::max(whole.size.x, 1e-4f), (p.y - whole.min.y) / std::max(whole.size.y, 1e-4f)};
    vertices.push_back({canvas.toReference(p), {f.x, 1.0f - f.y}, color});
  };
  // Each pair of neighbouring outline points makes a triangle with the centre, so n points give n
  // - 2 triangles and fewer than three give none.
  if (asFan) {
    for (size_t i = 1; i + 1 < points.size(); ++i) {
      vertex(points[0]);
      vertex(points[i]);
      vertex(points[i + 1]);
    }
  } else if (points.size() == 4) {
    // The quad is split along the diagonal from corner 0 to corner 2, so the corners must come in
    // order round the edge.
    for (int i : {0, 1, 2, 0, 2, 3}) vertex(points[static_cast<size_t>(i)]);
  }
  if (!vertices.empty()) list.addTriangles(key, texture, vertices.data(), vertices.size());
}

void drawImage(const Canvas& canvas, const UIImage& image, DrawList& list, const DrawKey& key, float alpha) {
  const RectTransform* rt = image.rectTransform();
  if (!rt) return;
  const UIRect whole = rt->rect();
  const Color c = image.drawColor(alpha);
  if (c.a <= 0.0f || whole.size.x <= 0.0f || whole.size.y <= 0.0f) return;
  const TextureId texture = image.sprite.empty() ? kWhiteTexture : DrawList::texture(image.sprite);

  // A full radial fill needs no wedge and goes on to the rectangle path below.
  if (image.isRadial() && image.getFillAmount() < 1.0f) {
    addTriangles(canvas, list, key, texture, image.shownFan(), true, whole, c);
    return;
  }
  const UIFillPart part = image.shownPart();
  if (part.rect.size.x <= 0.0f || part.rect.size.y <= 0.0f) return;
  const Vec2 topLeft = canvas.toReference({part.rect.min.x, part.rect.max().y});
  const Vec2 size = part.rect.size * canvas.referencePerUnit();
  if (image.sprite.empty()) {
    RectItem r;
    r.key = key;
    r.corner = topLeft;
    r.size = size;
    r.color = c;
    list.addRect(r);
    return;
  }
  const auto& sr = image.spriteRect;
  // A zero width or height in spriteRect means the whole image, whose pixel size is not known
  // here. Slicing needs that size, so a sliced image without a spriteRect is drawn like a simple
  // one.
  const bool wholeImage = sr[2] <= 0 || sr[3] <= 0;
  if (image.type == ImageType::Sliced && !wholeImage) {
    // Canvas units per frame pixel, for both axes: at borderScale 3 and a draw scale of 1, an 8
    // pixel border is 24 units wide.
    const float pixel = image.borderScale * rt->drawScale().y;
    const UISlices slices = UISlice::cut(whole, sr, image.border, pixel);
    for (int i = 0; i < slices.count; ++i) {
      const UISlicePart& piece = slices.parts[static_cast<size_t>(i)];
      SpriteItem s;
      s.key = key;
      s.texture = texture;
      s.source = {piece.source[0], piece.source[1], piece.source[2], piece.source[3]};
      s.position = canvas.toReference({piece.rect.min.x, piece.rect.max().y});
      s.size = piece.rect.size * canvas.referencePerUnit();
      // Pivot (0, 1) goes with a position that is the piece's top-left corner.
      s.pivot = {0.0f, 1.0f};
      s.color = c;
      list.addSprite(s);
    }
    return;
  }
  if (wholeImage && part.rect != whole) {
    // The picture's pixel size is the back end's to know; texture coordinates crop it.
    const Vec2 a = part.rect.min, b = part.rect.max();
    // `whole` still sets the texture coordinates, so a half-filled bar shows half the picture
    // instead of squeezing all of it into half the space.
    addTriangles(canvas, list, key, texture, {a, {b.x, a.y}, b, {a.x, b.y}}, false, whole, c);
    return;
  }
  SpriteItem s;
  s.key = key;
  s.texture = texture;
  if (!wholeImage) {
    // Pixel rows count from the top; the fill's fractions from the bottom.
    const float w = static_cast<float>(sr[2]), h = static_cast<float>(sr[3]);
    // Cropped to whole pixels. A 16 pixel high frame filled to 0.25 from the bottom has uvMax.y =
    // 0.25, so it starts at row 0.75 * 16 = 12 and is 4 rows high.
    s.source = {sr[0] + static_cast<int>(std::lround(part.uvMin.x * w)),
                sr[1] + static_cast<int>(std::lround((1.0f - part.uvMax.y) * h)),
                static_cast<int>(std::lround((part.uvMax.x - part.uvMin.x) * w)),
                static_cast<int>(std::lround((part.uvMax.y - part.uvMin.y) * h))};
    // A thin fill can round to no pixels at all (0.01 of 40 is 0.4, rounded to 0) and is then left
    // out.
    if (s.source.w <= 0 || s.source.h <= 0) return;
  }
  s.position = topLeft;
  s.size = size;
  s.pivot = {0.0f, 1.0f};
  s.color = c;
  list.addSprite(s);
}

void drawText(const Canvas& canvas, const UIText& text, DrawList& list, const DrawKey& key, float alpha) {
  const RectTransform* rt = text.rectTransform();
  if (!rt || text.text.empty()) return;
  const Color c = text.drawColor(alpha);
  if (c.a <= 0.0f) return;
  const UIRect r = rt->rect();
  const float perUnit = canvas.referencePerUnit();
  const Vec2 topLeft = canvas.toReference({r.min.x, r.max().y});
  TextItem item;
  item.key = key;
  item.font = text.effectiveFont();
  // The size follows both the canvas and the element's scale: 20 at 0.5 reference pixels per unit
  // and a draw scale of 1.5 becomes 15. It stays at least 1 however small the scale.
  item.pixelSize =
      std::max(1, static_cast<int>(std::lround(static_cast<float>(text.fontSize) * perUnit * rt->drawScale().y)));
  item.text = text.text;
  item.color = c;
  item.rect = {topLeft.x, topLeft.y, r.size.x * perUnit, r.size.y * perUnit};
  item.align = toDraw(text.alignment);
  item.verticalAlign = toDraw(text.verticalAlignment);
  item.wrapWidth = text.wrap ? item.rect.w : 0.0f;
  item.lineSpacing = text.lineSpacing;
  list.addText(std::move(item));
}

// A frame round `r` (canvas units), `width` reference pixels wide, just outside it.
void drawFrame(const Canvas& canvas, const UIRect& r, float width, Color color, DrawList& list, const DrawKey& key) {
  const Vec2 topLeft = canvas.toReference({r.min.x, r.max().y});
  const Vec2 size = r.size * canvas.referencePerUnit();
  const Vec2 outer{topLeft.x - width, topLeft.y - width};
  const float w = size.x + 2.0f * width;
  // Top and bottom strips take the corners and the side strips fit between them, so a translucent
  // colour is not laid down twice anywhere. Round a 100 by 40 element at width 3, the strips are
  // 106 by 3 and 3 by 40.
  const Vec2 corners[] = {outer, {outer.x, topLeft.y + size.y}, {outer.x, topLeft.y}, {topLeft.x + size.x, topLeft.y}};
  const Vec2 sizes[] = {{w, width}, {w, width}, {width, size.y}, {width, size.y}};
  for (int i = 0; i < 4; ++i) {
    RectItem item;
    item.key = key;
    item.corner = corners[i];
    item.size = sizes[i];
    item.color = color;
    list.addRect(item);
  }
}

} // namespace

// After the render module (400) has put in the world, before the list is drawn.
DUSKRUN_SYSTEM(UIRenderer, 410) { return std::make_unique<UIRenderer>(); }

void UIRenderer::drawCanvas(const Canvas& canvas, DrawList& list) {
  DrawKey key;
  key.space = DrawSpace::Screen;
  key.sortingLayer = SortingLayers::index(canvas.sortingLayer);
  key.order = canvas.sortingOrder;
  for (UIGraphic* g : canvas.graphics()) {
    if (!g->isActiveAndEnabled()) continue;
    const float alpha = CanvasGroup::alphaAt(g->object());
    if (alpha <= 0.0f) continue;
    if (auto* image = dynamic_cast<UIImage*>(g)) drawImage(canvas, *image, list, key, alpha);
    else if (auto* text = dynamic_cast<UIText*>(g)) drawText(canvas, *text, list, key, alpha);
  }
  // The selection shows the same on every screen: framed, over its canvas.
  const UISystem* ui = UISystem::current();
  const Selectable* selected = ui ? ui->selected() : nullptr;
  if (!selected || selected->outlineWidth <= 0.0f || !selected->isInteractable()) return;
  // This runs for every canvas drawn, so the others must drop out here or the frame would be added
  // once for each.
  if (selected->object().getComponentInParent<Canvas>() != &canvas) return;
  const float alpha = CanvasGroup::alphaAt(selected->object());
  if (alpha <= 0.0f) return;
  Color color = selected->outlineColor;
  // The frame fades together with the groups above the element, as its graphics do.
  color.a *= alpha;
  drawFrame(canvas, selected->rect(), selected->outlineWidth, color, list, key);
}

void UIRenderer::draw() {
  // Logic in the frame may have moved or resized elements since the input turn.
  UISystem::layoutAll();
  std::vector<Canvas*> canvases = UISystem::canvasesTopFirst();
  // Topmost comes first in this list, but later items cover earlier ones, so canvases that share a
  // layer and order must be added bottom first.
  std::reverse(canvases.begin(), canvases.end());
  for (Canvas* canvas : canvases) drawCanvas(*canvas, DrawList::current());
}

} // namespace duskrun

#endif
