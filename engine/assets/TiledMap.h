#pragma once
// The part of Tiled's JSON map format (.tmj) the game's stages use: orthogonal,
// finite maps; CSV tile layers (plain JSON arrays); object layers with rectangles,
// ellipses, points, polygons, polylines and tile objects; groups; image layers;
// tile sets embedded or in .tsj files beside the map; custom properties.
// Anything else (infinite maps, compressed or base64 layers, .tsx tile sets) is
// refused with a message that says what to change in the editor, and so is a map of
// no size or of a size out of reason (limits below). Pieces the game cannot use
// (tile ids no tile set holds, objects of negative size, broken tile sets) are
// reported and left out; the rest of the map loads.
#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace duskrun {

using TiledProperties = std::map<std::string, nlohmann::json>;

// Stage maps are long and low; these leave room for any of them.
inline constexpr int kMaxMapSide = 10000;
inline constexpr long long kMaxMapTiles = 4000000;
inline constexpr int kMaxTileSize = 4096;
// Positions and sizes of objects, in map pixels either way.
inline constexpr double kMaxCoordinate = 1.0e8;

struct TiledTile {
  int id = 0;
  std::string type;
  TiledProperties properties;
};

struct TiledTileset {
  int firstGid = 1;
  std::string name;
  int tileWidth = 16;
  int tileHeight = 16;
  int columns = 0;
  int tileCount = 0;
  // Pixels around the image's border and between tiles.
  int margin = 0;
  int spacing = 0;
  std::string image;
  std::map<int, TiledTile> tiles;
  bool contains(std::uint32_t gid) const { return gid >= static_cast<std::uint32_t>(firstGid) && gid < static_cast<std::uint32_t>(firstGid + tileCount); }
};

enum class TiledShape { Rectangle, Ellipse, Point, Polygon, Polyline, Tile };

struct TiledObject {
  int id = 0;
  std::string name;
  // The object's class ("type" before Tiled 1.9, "class" after).
  std::string type;
  TiledShape shape = TiledShape::Rectangle;
  // In map pixels, y down, as Tiled stores them; a tile object's y is its bottom.
  Vec2 position{};
  Vec2 size{};
  float rotation = 0.0f;
  std::uint32_t gid = 0;
  bool flippedHorizontally = false;
  bool flippedVertically = false;
  // Polygon and polyline points relative to position.
  std::vector<Vec2> points;
  bool visible = true;
  TiledProperties properties;
};

struct TiledLayer {
  enum class Kind { Tiles, Objects, Image };
  Kind kind = Kind::Tiles;
  // Names of enclosing groups and the layer, joined by '/'.
  std::string name;
  std::string type;
  int width = 0;
  int height = 0;
  // Global tile ids with the flip bits cleared; 0 is empty.
  std::vector<std::uint32_t> tiles;
  std::vector<TiledObject> objects;
  std::string image;
  Vec2 offset{};
  Vec2 parallax{1.0f, 1.0f};
  float opacity = 1.0f;
  bool visible = true;
  TiledProperties properties;

  std::uint32_t tileAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= width || row >= height) return 0;
    return tiles[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
  }
};

struct TiledMap {
  std::string file;
  int width = 0;
  int height = 0;
  int tileWidth = 16;
  int tileHeight = 16;
  std::vector<TiledTileset> tilesets;
  std::vector<TiledLayer> layers;
  TiledProperties properties;

  const TiledTileset* tilesetOf(std::uint32_t gid) const;
  const TiledLayer* layer(const std::string& name) const;
  // Map pixels (y down) to world units (y up, the map's bottom-left at the origin).
  Vec2 toWorld(Vec2 pixels, float pixelsPerUnit) const {
    return {pixels.x / pixelsPerUnit, (static_cast<float>(height * tileHeight) - pixels.y) / pixelsPerUnit};
  }
};

// Reads a map; nothing (with every reason in `errors`, each naming file and place)
// when it uses what the game does not read. A map that loads may still have reports
// in `errors`: the pieces left out.
std::optional<TiledMap> loadTiledMap(const std::string& path, std::vector<std::string>& errors);
std::optional<TiledMap> parseTiledMap(const nlohmann::json& doc, const std::string& file, std::vector<std::string>& errors);

// A property's value by name, or the fallback.
template <typename T> T tiledProperty(const TiledProperties& properties, const std::string& name, T fallback) {
  auto it = properties.find(name);
  if (it == properties.end()) return fallback;
  try {
    return it->second.get<T>();
  } catch (const nlohmann::json::exception&) {
    return fallback;
  }
}

} // namespace duskrun
