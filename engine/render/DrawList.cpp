/*
 * Gathers a frame's drawing as values and works out the order to draw it in. Each add call stores
 * an item in the list for its kind and a command holding its index; polylines and triangles also
 * copy their geometry into shared pools. sorted() then picks one space's commands and orders them
 * through keyOf(). Indices stay good until clear(), while texture ids live in a separate table
 * that clear() leaves alone.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <map>

namespace duskrun {
namespace {

// An id is an index into `paths`, and `ids` is the reverse lookup, so the two must grow together.
// The blank first path takes up index 0, kWhiteTexture.
struct TextureNames {
  std::vector<std::string> paths{std::string()};
  std::map<std::string, TextureId, std::less<>> ids;
};

TextureNames& textureNames() {
  static TextureNames names;
  return names;
}

} // namespace

DrawList& DrawList::current() {
  static DrawList list;
  return list;
}

TextureId DrawList::texture(std::string_view contentPath) {
  if (contentPath.empty()) return kWhiteTexture;
  TextureNames& names = textureNames();
  if (auto it = names.ids.find(contentPath); it != names.ids.end()) return it->second;
  // The size before appending is the new entry's index, so the first named texture gets 1.
  const auto id = static_cast<TextureId>(names.paths.size());
  names.paths.emplace_back(contentPath);
  names.ids.emplace(std::string(contentPath), id);
  return id;
}

const std::string& DrawList::texturePath(TextureId id) {
  const TextureNames& names = textureNames();
  static const std::string none;
  // Id 0, negative ids and ids not yet given out all yield the empty string.
  return id > 0 && static_cast<size_t>(id) < names.paths.size() ? names.paths[static_cast<size_t>(id)] : none;
}

size_t DrawList::textureCount() { return textureNames().paths.size(); }

void DrawList::addPolyline(const DrawKey& key, const Vec2* points, size_t count, bool closed, Color color,
                           float lineWidth) {
  if (!points || count < 2) return;
  PolylineItem item;
  item.key = key;
  // Taken before the points are appended, so it marks where this line starts in the pool.
  item.firstPoint = static_cast<std::uint32_t>(points_.size());
  item.pointCount = static_cast<std::uint32_t>(count);
  item.closed = closed;
  item.color = color;
  item.lineWidth = lineWidth;
  points_.insert(points_.end(), points, points + count);
  push(DrawKind::Polyline, polylines_, item);
}

void DrawList::addBoxOutline(const DrawKey& key, Vec2 center, Vec2 size, float degrees, Color color, float lineWidth) {
  const Vec2 h = size * 0.5f;
  // Corners run around the perimeter, so joining neighbours and closing the line draws four edges
  // and no diagonal.
  const Vec2 corners[4] = {center + rotate({-h.x, -h.y}, degrees), center + rotate({h.x, -h.y}, degrees),
                           center + rotate({h.x, h.y}, degrees), center + rotate({-h.x, h.y}, degrees)};
  addPolyline(key, corners, 4, true, color, lineWidth);
}

void DrawList::addCircleOutline(const DrawKey& key, Vec2 center, float radius, Color color, float lineWidth,
                                int segments) {
  // Three points make the smallest closed shape; 256 is the capacity of `ring`.
  segments = std::clamp(segments, 3, 256);
  Vec2 ring[256];
  for (int i = 0; i < segments; ++i) {
    const float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    ring[i] = center + Vec2{std::cos(angle) * radius, std::sin(angle) * radius};
  }
  addPolyline(key, ring, static_cast<size_t>(segments), true, color, lineWidth);
}

void DrawList::addTriangles(const DrawKey& key, TextureId texture, const DrawVertex* vertices, size_t count,
                            DrawMaterial material) {
  // Leftover vertices are dropped: 7 become 6, and 2 become 0, which adds nothing.
  count -= count % 3;
  if (!vertices || count == 0) return;
  TrianglesItem item;
  item.key = key;
  item.texture = texture;
  item.firstVertex = static_cast<std::uint32_t>(vertices_.size());
  item.vertexCount = static_cast<std::uint32_t>(count);
  item.material = material;
  vertices_.insert(vertices_.end(), vertices, vertices + count);
  push(DrawKind::Triangles, triangles_, item);
}

// Items point into the pools and commands into the item lists by index, so all of them have to be
// emptied together.
void DrawList::clear() {
  sprites_.clear();
  rects_.clear();
  polylines_.clear();
  texts_.clear();
  triangles_.clear();
  points_.clear();
  vertices_.clear();
  commands_.clear();
}

const DrawKey& DrawList::keyOf(const DrawCommand& command) const {
  switch (command.kind) {
  case DrawKind::Sprite:
    return sprites_[command.index].key;
  case DrawKind::Rect:
    return rects_[command.index].key;
  case DrawKind::Polyline:
    return polylines_[command.index].key;
  case DrawKind::Text:
    return texts_[command.index].key;
  case DrawKind::Triangles:
    return triangles_[command.index].key;
  }
  return sprites_[command.index].key;
}

std::vector<DrawCommand> DrawList::sorted(DrawSpace space) const {
  std::vector<DrawCommand> out;
  sorted(space, out);
  return out;
}

void DrawList::sorted(DrawSpace space, std::vector<DrawCommand>& out) const {
  // One 64-bit key per item (layer, then order, each shifted to unsigned) and the
  // arrival index as the tie-break: a plain sort of integers, stable by construction.
  struct Keyed {
    std::uint64_t key;
    std::uint32_t arrival;
    DrawCommand command;
  };
  // Kept between calls so its storage is reused; one per thread, so concurrent sorts don't share
  // it.
  thread_local std::vector<Keyed> keyed;
  keyed.clear();
  for (std::uint32_t i = 0; i < commands_.size(); ++i) {
    const DrawCommand& c = commands_[i];
    const DrawKey& k = keyOf(c);
    if (k.space != space) continue;
    // Adding 2^31 keeps signed order in unsigned form: -1 becomes 0x7FFFFFFF and 0 becomes
    // 0x80000000, so negative layers sort first. The layer fills the high half of the key and
    // therefore outranks any order.
    const auto layer = static_cast<std::uint32_t>(static_cast<std::int64_t>(k.sortingLayer) + 0x80000000LL);
    const auto order = static_cast<std::uint32_t>(static_cast<std::int64_t>(k.order) + 0x80000000LL);
    keyed.push_back({(static_cast<std::uint64_t>(layer) << 32) | order, i, c});
  }
  std::sort(keyed.begin(), keyed.end(),
            [](const Keyed& a, const Keyed& b) { return a.key != b.key ? a.key < b.key : a.arrival < b.arrival; });
  out.clear();
  out.reserve(keyed.size());
  for (const Keyed& k : keyed) out.push_back(k.command);
}

} // namespace duskrun
