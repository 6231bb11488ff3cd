#pragma once
// The frame's list of things to draw. Renderers, particle effects, the UI and the
// physics debug view add plain items here; the render system sorts them and hands
// them to its back end (SDL, or headless, which draws nothing) at the end of the frame.
//
// Two spaces:
//  - World: world units, y up. Drawn once through every camera whose culling mask
//    holds the item's `cullLayer`, cameras by depth.
//  - Screen: pixels of the 1280x720 reference view, origin at the top-left, y down.
//    Drawn after every camera, over the whole letterboxed view.
//
// Order: within a space, items are drawn by sorting layer, then order in layer, then
// the order they were added in. Kinds (sprites, rectangles, lines, text, triangles)
// interleave freely by that key.
//
// When to add: any time between the start of a frame's input phase and the end of
// its draw phase; the render system clears the list at the start of the input
// phase and renders it in frameEnded(). The list holds values, never pointers to
// scene objects, so what was added survives deferred destruction.
//
// Reaching it: DrawList::current(). With no render system (a UI test), it is a plain
// list that nobody clears; such a test calls clear() itself.
#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace duskrun {

inline constexpr float kReferenceWidth = 1280.0f;
inline constexpr float kReferenceHeight = 720.0f;

enum class DrawSpace : std::uint8_t { World, Screen };
// FlashWhite draws every opaque texel white (keeping its alpha): the hit flash.
enum class DrawMaterial : std::uint8_t { Normal, FlashWhite };
enum class TextAlign : std::uint8_t { Left, Center, Right };
enum class TextVerticalAlign : std::uint8_t { Top, Middle, Bottom };

// A texture is an image file under content/ ("sprites/hero0.png"), named once per
// run by DrawList::texture(). Id 0 is a plain white texel (tinted rectangles and
// triangles without a picture).
using TextureId = std::int32_t;
inline constexpr TextureId kWhiteTexture = 0;

// Pixels of an image, origin at the image's top-left, y down. w or h 0: the whole image.
struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  constexpr bool operator==(const PixelRect&) const = default;
};

// A screen-space rectangle in reference pixels: top-left corner and size.
struct ScreenRect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  constexpr bool empty() const { return w <= 0.0f || h <= 0.0f; }
  constexpr bool operator==(const ScreenRect&) const = default;
};

// What every item carries: where it is drawn and in what order.
struct DrawKey {
  DrawSpace space = DrawSpace::World;
  // Sorting layer index (see SortingLayers.h for the names) and order within it.
  int sortingLayer = 0;
  int order = 0;
  // World items: the scene-object layer a camera's culling mask is checked against.
  int cullLayer = 0;
  // Screen items: only the part inside this rectangle is drawn (scroll views);
  // empty: no clipping.
  ScreenRect clip{};
};

struct SpriteItem {
  DrawKey key;
  TextureId texture = kWhiteTexture;
  PixelRect source{};
  // Where the pivot lands (world units, or reference pixels).
  Vec2 position{};
  // Drawn size before mirroring (world units, or reference pixels).
  Vec2 size{1.0f, 1.0f};
  // The point of the quad placed at `position`, as a fraction of its size measured
  // from the picture's bottom-left corner: {0.5, 0.5} is the centre, {0, 1} the
  // top-left. Mirroring flips the picture about the pivot.
  Vec2 pivot{0.5f, 0.5f};
  // Degrees counter-clockwise as seen on screen, about the pivot.
  float rotation = 0.0f;
  bool flipX = false;
  bool flipY = false;
  // Multiplies the texels, alpha included.
  Color color{};
  DrawMaterial material = DrawMaterial::Normal;
};

struct RectItem {
  DrawKey key;
  // World: the bottom-left corner; screen: the top-left corner.
  Vec2 corner{};
  Vec2 size{};
  Color color{};
  bool filled = true;
  // Outline width in screen pixels (of the reference view), for outlined rectangles.
  float lineWidth = 1.0f;
};

// Points live in the list's shared pool (see DrawList::points()).
struct PolylineItem {
  DrawKey key;
  std::uint32_t firstPoint = 0;
  std::uint32_t pointCount = 0;
  // Joins the last point back to the first.
  bool closed = false;
  Color color{};
  // Reference-view pixels.
  float lineWidth = 1.0f;
};

struct TextItem {
  DrawKey key{DrawSpace::Screen};
  // A TrueType file under content/ ("fonts/DejaVuSans.ttf") and its pixel size in
  // the reference view.
  std::string font;
  int pixelSize = 24;
  // UTF-8; '\n' starts a new line.
  std::string text;
  Color color{};
  // Where the text is laid out; alignment is within this rectangle.
  ScreenRect rect{};
  TextAlign align = TextAlign::Left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
  // Lines break at spaces to stay this wide (pixels); 0: break only at '\n'.
  float wrapWidth = 0.0f;
  // Extra space between lines as a fraction of the font's line height.
  float lineSpacing = 0.0f;
};

// Textured, coloured triangles: fills that a quad cannot do (radial fill of a UI
// image). Vertices live in the shared pool (see DrawList::vertices()), three per triangle.
struct DrawVertex {
  Vec2 position{};
  // 0..1 across the texture's whole image.
  Vec2 uv{};
  Color color{};
};
struct TrianglesItem {
  DrawKey key;
  TextureId texture = kWhiteTexture;
  std::uint32_t firstVertex = 0;
  std::uint32_t vertexCount = 0;
  DrawMaterial material = DrawMaterial::Normal;
};

enum class DrawKind : std::uint8_t { Sprite, Rect, Polyline, Text, Triangles };

// One entry of the drawing order: which list and where in it.
struct DrawCommand {
  DrawKind kind;
  std::uint32_t index;
};

class DrawList {
public:
  // The list of the current frame.
  static DrawList& current();

  // Names a texture for the rest of the run (ids never change once given).
  static TextureId texture(std::string_view contentPath);
  static const std::string& texturePath(TextureId id);
  static size_t textureCount();

  void addSprite(const SpriteItem& item) { push(DrawKind::Sprite, sprites_, item); }
  void addRect(const RectItem& item) { push(DrawKind::Rect, rects_, item); }
  void addText(TextItem item) {
    commands_.push_back({DrawKind::Text, static_cast<std::uint32_t>(texts_.size())});
    texts_.push_back(std::move(item));
  }
  // Copies the points; fewer than two draws nothing.
  void addPolyline(const DrawKey& key, const Vec2* points, size_t count, bool closed, Color color,
                   float lineWidth = 1.0f);
  void addPolyline(const DrawKey& key, const std::vector<Vec2>& points, bool closed, Color color,
                   float lineWidth = 1.0f) {
    addPolyline(key, points.data(), points.size(), closed, color, lineWidth);
  }
  // A convenience for outlines: the four corners of a box turned by `degrees` about its centre.
  void addBoxOutline(const DrawKey& key, Vec2 center, Vec2 size, float degrees, Color color, float lineWidth = 1.0f);
  void addCircleOutline(const DrawKey& key, Vec2 center, float radius, Color color, float lineWidth = 1.0f,
                        int segments = 24);
  // Copies the vertices; the count is rounded down to whole triangles.
  void addTriangles(const DrawKey& key, TextureId texture, const DrawVertex* vertices, size_t count,
                    DrawMaterial material = DrawMaterial::Normal);

  void clear();
  bool empty() const { return commands_.empty(); }
  size_t size() const { return commands_.size(); }

  const std::vector<SpriteItem>& sprites() const { return sprites_; }
  const std::vector<RectItem>& rects() const { return rects_; }
  const std::vector<PolylineItem>& polylines() const { return polylines_; }
  const std::vector<TextItem>& texts() const { return texts_; }
  const std::vector<TrianglesItem>& triangles() const { return triangles_; }
  const std::vector<Vec2>& points() const { return points_; }
  const std::vector<DrawVertex>& vertices() const { return vertices_; }
  // In the order they were added.
  const std::vector<DrawCommand>& commands() const { return commands_; }
  const DrawKey& keyOf(const DrawCommand& command) const;

  // The commands of one space in drawing order (sorting layer, order, then added order).
  std::vector<DrawCommand> sorted(DrawSpace space) const;
  void sorted(DrawSpace space, std::vector<DrawCommand>& out) const;

private:
  template <typename T> void push(DrawKind kind, std::vector<T>& list, const T& item) {
    commands_.push_back({kind, static_cast<std::uint32_t>(list.size())});
    list.push_back(item);
  }

  std::vector<SpriteItem> sprites_;
  std::vector<RectItem> rects_;
  std::vector<PolylineItem> polylines_;
  std::vector<TextItem> texts_;
  std::vector<TrianglesItem> triangles_;
  std::vector<Vec2> points_;
  std::vector<DrawVertex> vertices_;
  std::vector<DrawCommand> commands_;
};

} // namespace duskrun
