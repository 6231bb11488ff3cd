/*
 * Turns Tiled map JSON into a TiledMap. The text is read, checked for nesting depth and parsed,
 * then the map's header, tile sets and layers are read in that order. Tile sets must come before
 * layers, because each tile id is looked up in the sets already stored. One Reader goes through
 * the whole parse, holding the caller's error list and a count of refusals. A refusal leaves most
 * readers running on fallback values, so one load can report several mistakes, and the map is
 * rejected at the next check of that count.
 */
#include "engine/assets/TiledMap.h"

#include "engine/core/JsonDepth.h"
#include "engine/platform/FileIO.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <utility>

namespace duskrun {
namespace {

// Bits 31 and 30 of a raw id. A raw 0x80000005 is tile 5 mirrored horizontally; the other two flag
// bits are masked off and not kept.
constexpr std::uint32_t kFlipHorizontal = 0x80000000u;
constexpr std::uint32_t kFlipVertical = 0x40000000u;
// The top four bits are flip and rotation flags, never part of the tile id.
constexpr std::uint32_t kGidMask = 0x0FFFFFFFu;

// Field readers that report instead of throwing. The error list belongs to the caller and must
// outlive the Reader.
struct Reader {
  std::string file;
  std::vector<std::string>& errors;
  int refusals = 0;
  // What makes the whole map unusable.
  void fail(const std::string& where, const std::string& reason) {
    // Messages read file, place, reason, as in "Stage/1.tmj: layers[2].width: missing". Callers
    // pass a place that already ends in its separator, so the key is simply appended.
    errors.push_back(file + ": " + where + ": " + reason);
    ++refusals;
  }
  // A piece the map goes on without.
  void drop(const std::string& where, const std::string& reason) { errors.push_back(file + ": " + where + ": " + reason); }
  bool ok() const { return refusals == 0; }

  // An absent key gives the fallback and is an error only when required; a present key of the
  // wrong type is an error either way. The contains test has to come first, since operator[] on a
  // const json does not handle a missing key.
  int integer(const nlohmann::json& j, const char* key, const std::string& where, int fallback, bool required = false) {
    if (!j.contains(key)) {
      if (required) fail(where + key, "missing");
      return fallback;
    }
    if (!j[key].is_number_integer()) {
      fail(where + key, "expected a whole number");
      return fallback;
    }
    return j[key].get<int>();
  }
  float number(const nlohmann::json& j, const char* key, const std::string& where, float fallback) {
    if (!j.contains(key)) return fallback;
    float value = fallback;
    // A refused value leaves the variable untouched, so the fallback is what gets returned.
    if (!coordinate(j[key], value)) fail(where + key, "expected a number from " + bounds());
    return value;
  }
  // Map pixels far past any map's size would only overflow the sums that place things.
  static bool coordinate(const nlohmann::json& j, float& out) {
    // The limit is tested as a double, before narrowing to float. Writing it as a negated <= also
    // refuses NaN, which compares false with everything.
    if (!j.is_number() || !(std::fabs(j.get<double>()) <= kMaxCoordinate)) return false;
    out = j.get<float>();
    return true;
  }
  static std::string bounds() {
    // Going through an integer prints 100000000 rather than 100000000.000000.
    const std::string limit = std::to_string(static_cast<long long>(kMaxCoordinate));
    return "-" + limit + " to " + limit;
  }
  bool flag(const nlohmann::json& j, const char* key, const std::string& where, bool fallback) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_boolean()) {
      fail(where + key, "expected true or false");
      return fallback;
    }
    return j[key].get<bool>();
  }
  // An empty result can mean absent, empty or of the wrong type; only the last of these is
  // reported.
  std::string text(const nlohmann::json& j, const char* key, const std::string& where) {
    if (!j.contains(key)) return {};
    if (!j[key].is_string()) {
      fail(where + key, "expected a string");
      return {};
    }
    return j[key].get<std::string>();
  }
  // Values stay as raw JSON and are converted when tiledProperty asks for a type. A bad entry
  // refuses the map, but the loop goes on so later ones are reported too. When a name repeats, the
  // last value wins.
  TiledProperties properties(const nlohmann::json& j, const std::string& where) {
    TiledProperties out;
    if (!j.contains("properties")) return out;
    const auto& list = j["properties"];
    if (!list.is_array()) {
      fail(where + "properties", "expected a list");
      return out;
    }
    for (const auto& p : list) {
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("value")) {
        fail(where + "properties", "each property needs a name and a value");
        continue;
      }
      out[p["name"].get<std::string>()] = p["value"];
    }
    return out;
  }
};

// Returns nothing in two different cases: after fail, which refuses the whole map, and after drop,
// where the map goes on without this set.
std::optional<TiledTileset> readTileset(Reader& r, const nlohmann::json& entry, const std::filesystem::path& mapFolder,
                                        const std::string& where) {
  TiledTileset set;
  // The first id is read from the map's own entry, even for an external set, because it depends on
  // which other sets the map uses. The remaining fields come from body.
  set.firstGid = r.integer(entry, "firstgid", where, 1, true);
  const nlohmann::json* body = &entry;
  // Declared outside the branch because body may point at it until the function ends.
  nlohmann::json external;
  if (entry.contains("source")) {
    const std::string source = r.text(entry, "source", where);
    const auto path = mapFolder / source;
    if (path.extension() != ".tsj" && path.extension() != ".json") {
      r.fail(where + "source", "tile set \"" + source + "\" is not JSON; embed it in the map or export it as .tsj");
      return std::nullopt;
    }
    auto text = readFile(path);
    if (!text) {
      r.fail(where + "source", "cannot read tile set \"" + source + "\"");
      return std::nullopt;
    }
    // Depth is measured on the raw text, so an over-nested file is turned away before a tree is
    // built from it.
    if (jsonNestingDepth(*text) > kMaxContentNesting) {
      r.fail(where + "source", "tile set \"" + source + "\" is nested deeper than " + std::to_string(kMaxContentNesting) + " levels");
      return std::nullopt;
    }
    // The false argument turns exceptions off; bad text comes back as a discarded value instead.
    external = nlohmann::json::parse(*text, nullptr, false);
    if (external.is_discarded() || !external.is_object()) {
      r.fail(where + "source", "tile set \"" + source + "\" is not valid JSON");
      return std::nullopt;
    }
    body = &external;
  }
  set.name = r.text(*body, "name", where);
  set.tileWidth = r.integer(*body, "tilewidth", where, 16);
  set.tileHeight = r.integer(*body, "tileheight", where, 16);
  set.columns = r.integer(*body, "columns", where, 0);
  set.tileCount = r.integer(*body, "tilecount", where, 0);
  set.margin = r.integer(*body, "margin", where, 0);
  set.spacing = r.integer(*body, "spacing", where, 0);
  set.image = r.text(*body, "image", where);
  // Tile ids are 28 bits wide; a set reaching past them, or of no size, holds nothing.
  constexpr long long gidLimit = static_cast<long long>(kGidMask) + 1;
  // The sum is taken in 64 bits because two large ints could overflow. First id 1 with 268435455
  // tiles just fits, ending at the highest id. Passing this check is also what lets
  // TiledTileset::contains add the two as plain ints.
  if (set.firstGid < 1 || set.tileCount < 0 || static_cast<long long>(set.firstGid) + set.tileCount > gidLimit) {
    r.drop(where + "firstgid", "tile set \"" + set.name + "\" covers ids " + std::to_string(set.firstGid) + " to " +
                                  std::to_string(static_cast<long long>(set.firstGid) + set.tileCount - 1) +
                                  ", outside 1 to " + std::to_string(kGidMask) + "; left out");
    return std::nullopt;
  }
  // Columns may be 0, which is also the value when the field is absent, but a tile size may not.
  if (set.tileWidth <= 0 || set.tileHeight <= 0 || set.columns < 0 || set.margin < 0 || set.spacing < 0 ||
      set.tileWidth > kMaxTileSize || set.tileHeight > kMaxTileSize || set.margin > kMaxTileSize ||
      set.spacing > kMaxTileSize || set.columns > kMaxTileSize) {
    r.drop(where + "tilewidth", "tile set \"" + set.name + "\" needs tile sizes from 1 to " + std::to_string(kMaxTileSize) +
                                   " and columns, margin and spacing from 0 to " + std::to_string(kMaxTileSize) + "; left out");
    return std::nullopt;
  }
  if (body->contains("tiles") && (*body)["tiles"].is_array()) {
    // These ids count from 0 within the set, unlike the global ids in layers: global id 20 in a
    // set starting at 17 is tile 3 here. A repeated id replaces the earlier tile.
    for (const auto& t : (*body)["tiles"]) {
      TiledTile tile;
      tile.id = r.integer(t, "id", where + "tiles.", 0, true);
      tile.type = t.contains("class") ? r.text(t, "class", where + "tiles.") : r.text(t, "type", where + "tiles.");
      tile.properties = r.properties(t, where + "tiles.");
      set.tiles[tile.id] = std::move(tile);
    }
  }
  return set;
}

// Appends one object to the layer, or reports it and leaves it out when a size is negative. An
// object with none of the shape keys below keeps the default, Rectangle.
void readObject(Reader& r, const nlohmann::json& o, TiledLayer& layer, const std::string& where) {
  TiledObject object;
  object.id = r.integer(o, "id", where, 0);
  object.name = r.text(o, "name", where);
  // "class" since Tiled 1.9; "type" before it.
  object.type = r.text(o, "type", where);
  if (object.type.empty()) object.type = r.text(o, "class", where);
  object.position = {r.number(o, "x", where, 0), r.number(o, "y", where, 0)};
  object.size = {r.number(o, "width", where, 0), r.number(o, "height", where, 0)};
  for (const auto& [key, value] : {std::pair{"width", object.size.x}, std::pair{"height", object.size.y}}) {
    if (value < 0.0f) {
      // A stream prints -3.5 where std::to_string would print -3.500000.
      std::ostringstream reason;
      reason << "must not be negative, is " << value << "; object " << object.id << " left out";
      r.drop(where + key, reason.str());
      return;
    }
  }
  object.rotation = r.number(o, "rotation", where, 0);
  object.visible = !o.contains("visible") || o["visible"] == true;
  object.properties = r.properties(o, where);
  // The order of these branches decides the shape when several keys are present: a tile id wins
  // over point, then ellipse, then polygon or polyline.
  if (o.contains("gid")) {
    if (!o["gid"].is_number_unsigned() && !o["gid"].is_number_integer()) {
      r.fail(where + "gid", "expected a tile id");
    } else {
      // The flip bits are tested on the raw value, since the mask removes them from the stored id.
      // Raw 0x40000007 becomes tile 7, flipped vertically.
      const auto raw = o["gid"].get<std::uint64_t>();
      object.gid = static_cast<std::uint32_t>(raw) & kGidMask;
      object.flippedHorizontally = (raw & kFlipHorizontal) != 0;
      object.flippedVertically = (raw & kFlipVertical) != 0;
      object.shape = TiledShape::Tile;
    }
  } else if (r.flag(o, "point", where, false)) {
    object.shape = TiledShape::Point;
  } else if (r.flag(o, "ellipse", where, false)) {
    object.shape = TiledShape::Ellipse;
  } else if (o.contains("polygon") || o.contains("polyline")) {
    const bool polygon = o.contains("polygon");
    object.shape = polygon ? TiledShape::Polygon : TiledShape::Polyline;
    const auto& list = o[polygon ? "polygon" : "polyline"];
    for (const auto& p : list) {
      Vec2 point;
      if (!p.is_object() || !p.contains("x") || !p.contains("y") || !Reader::coordinate(p["x"], point.x) ||
          !Reader::coordinate(p["y"], point.y)) {
        r.fail(where + (polygon ? "polygon" : "polyline"), "each point needs x and y, numbers from " + Reader::bounds());
        continue;
      }
      object.points.push_back(point);
    }
    // Counts accepted points only, so a shape with bad points can be reported here as well. The
    // minimum of two holds for polygons and polylines alike.
    if (object.points.size() < 2) r.fail(where + "points", "a shape needs at least two points");
  } else if (o.contains("text")) {
    r.fail(where + "text", "text objects are not read by the game; use a property instead");
  }
  layer.objects.push_back(std::move(object));
}

// Flattens nested groups into map.layers, depth first and in document order. Name and offset are
// what children take from a group: "Hills" at (5, 2) inside "Back" at (10, 0) becomes "Back/Hills"
// at (15, 2).
void readLayers(Reader& r, const nlohmann::json& list, const std::string& prefix, Vec2 offset, TiledMap& map,
                const std::string& where) {
  if (!list.is_array()) return r.fail(where, "expected a list of layers");
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& l = list[i];
    const std::string at = where + "[" + std::to_string(i) + "].";
    if (!l.is_object()) {
      r.fail(at, "expected a layer");
      continue;
    }
    const std::string type = r.text(l, "type", at);
    const std::string name = prefix + r.text(l, "name", at);
    const Vec2 layerOffset = offset + Vec2{r.number(l, "offsetx", at, 0), r.number(l, "offsety", at, 0)};
    if (type == "group") {
      // A group adds no layer of its own. The slash goes on here, so a top-level layer has a name
      // without one.
      if (l.contains("layers")) readLayers(r, l["layers"], name + "/", layerOffset, map, at + "layers");
      continue;
    }
    TiledLayer layer;
    layer.name = name;
    layer.type = l.contains("class") ? r.text(l, "class", at) : std::string();
    layer.offset = layerOffset;
    layer.parallax = {r.number(l, "parallaxx", at, 1), r.number(l, "parallaxy", at, 1)};
    layer.opacity = r.number(l, "opacity", at, 1);
    layer.visible = !l.contains("visible") || l["visible"] == true;
    layer.properties = r.properties(l, at);
    if (type == "tilelayer") {
      layer.kind = TiledLayer::Kind::Tiles;
      // Each refusal in this branch skips to the next layer instead of returning, so problems in
      // later layers are still reported.
      if (l.contains("chunks")) {
        r.fail(at + "chunks", "layer \"" + name + "\" is infinite; the game reads finite maps only");
        continue;
      }
      if (l.contains("compression") && l["compression"] != "") {
        r.fail(at + "compression", "layer \"" + name + "\" is compressed; save the map with CSV layer format");
        continue;
      }
      if (l.contains("encoding") && r.text(l, "encoding", at) != "csv") {
        r.fail(at + "encoding", "layer \"" + name + "\" is base64; save the map with CSV layer format");
        continue;
      }
      layer.width = r.integer(l, "width", at, 0, true);
      layer.height = r.integer(l, "height", at, 0, true);
      if (!l.contains("data") || !l["data"].is_array()) {
        r.fail(at + "data", "a tile layer needs its data as a list");
        continue;
      }
      const auto& data = l["data"];
      // The signs are tested first because a negative int cast to size_t becomes huge. An exact
      // match in size is what lets tileAt index tiles after checking only column and row.
      if (layer.width < 0 || layer.height < 0 ||
          data.size() != static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height)) {
        r.fail(at + "data", "holds " + std::to_string(data.size()) + " tiles, not width x height");
        continue;
      }
      layer.tiles.reserve(data.size());
      // Ids that name no tile are left empty, reported once per layer and kind.
      struct Stray {
        size_t count = 0;
        size_t first = 0;
        long long id = 0;
      } negative, unknown;
      const auto note = [](Stray& stray, size_t index, long long id) {
        if (stray.count++ == 0) {
          stray.first = index;
          stray.id = id;
        }
      };
      for (size_t index = 0; index < data.size(); ++index) {
        const auto& gid = data[index];
        if (!gid.is_number_unsigned() && !gid.is_number_integer()) {
          r.fail(at + "data", "expected tile ids");
          // Stopping here leaves tiles shorter than width x height, but the failure just recorded
          // keeps this map from being returned.
          break;
        }
        std::uint32_t id = 0;
        // Negative ids have to be caught before the unsigned read below, which would wrap them
        // into large positive numbers.
        if (!gid.is_number_unsigned() && gid.get<long long>() < 0) {
          note(negative, index, gid.get<long long>());
        } else if (const std::uint64_t raw = gid.get<std::uint64_t>(); raw != 0) {
          // A value wider than 32 bits becomes 0 instead of being cut down to some other
          // valid-looking id. It then finds no set and is reported, as is a value made up of flag
          // bits alone.
          id = raw > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(raw) & kGidMask;
          const TiledTileset* set = id ? map.tilesetOf(id) : nullptr;
          // Both tests are needed, because tilesetOf looks only at where sets begin. With a single
          // set of 100 tiles from id 1, id 150 finds that set but is not in it.
          if (!set || !set->contains(id)) {
            // The report shows the id as written in the file, flags included, capped so that the
            // signed cast cannot turn it negative.
            note(unknown, index, static_cast<long long>(std::min<std::uint64_t>(raw, 0x7FFFFFFFFFFFFFFFull)));
            id = 0;
          }
        }
        // One entry is stored per id, stray or not, so later tiles keep their column and row.
        layer.tiles.push_back(id);
      }
      // Five strays print the first one followed by "(and 4 more in this layer)".
      const auto more = [](const Stray& stray) {
        return stray.count > 1 ? " (and " + std::to_string(stray.count - 1) + " more in this layer)" : std::string();
      };
      if (negative.count)
        r.drop(at + "data[" + std::to_string(negative.first) + "]",
               "tile id " + std::to_string(negative.id) + " is negative; left empty" + more(negative));
      if (unknown.count)
        r.drop(at + "data[" + std::to_string(unknown.first) + "]",
               "tile id " + std::to_string(unknown.id) + " is in no tile set; left empty" + more(unknown));
    } else if (type == "objectgroup") {
      layer.kind = TiledLayer::Kind::Objects;
      if (l.contains("objects") && l["objects"].is_array()) {
        const auto& objects = l["objects"];
        for (size_t k = 0; k < objects.size(); ++k)
          readObject(r, objects[k], layer, at + "objects[" + std::to_string(k) + "].");
      }
    } else if (type == "imagelayer") {
      layer.kind = TiledLayer::Kind::Image;
      layer.image = r.text(l, "image", at);
    } else {
      r.fail(at + "type", "unknown layer type \"" + type + "\"");
      continue;
    }
    map.layers.push_back(std::move(layer));
  }
}

} // namespace

// Picks the set with the highest first id not above gid, so the sets may be in any order. With
// sets starting at 1 and 101, id 100 gives the first and 101 the second. The upper end is not
// checked; pair this with contains. Returns null for id 0, since loaded sets start at 1 or higher.
// The pointer is into tilesets, so adding or removing sets can invalidate it.
const TiledTileset* TiledMap::tilesetOf(std::uint32_t gid) const {
  const TiledTileset* found = nullptr;
  for (const auto& set : tilesets)
    if (gid >= static_cast<std::uint32_t>(set.firstGid) && (!found || set.firstGid > found->firstGid)) found = &set;
  return found;
}

// Expects the full name with its groups, such as "Back/Hills". If names repeat, the first layer in
// document order is returned.
const TiledLayer* TiledMap::layer(const std::string& name) const {
  for (const auto& l : layers)
    if (l.name == name) return &l;
  return nullptr;
}

// Adds to errors without clearing it, so a list that is not empty does not mean this map failed;
// the returned optional tells that.
std::optional<TiledMap> parseTiledMap(const nlohmann::json& doc, const std::string& file, std::vector<std::string>& errors) {
  Reader r{file, errors};
  if (!doc.is_object()) {
    r.fail("(document)", "not a map");
    return std::nullopt;
  }
  if (r.flag(doc, "infinite", "", false)) {
    r.fail("infinite", "the map is infinite; the game reads finite maps only (Map > Map Properties > Infinite)");
    return std::nullopt;
  }
  if (doc.contains("orientation") && r.text(doc, "orientation", "") != "orthogonal") {
    r.fail("orientation", "only orthogonal maps are read");
    return std::nullopt;
  }
  TiledMap map;
  map.file = file;
  map.width = r.integer(doc, "width", "", 0, true);
  map.height = r.integer(doc, "height", "", 0, true);
  map.tileWidth = r.integer(doc, "tilewidth", "", 16, true);
  map.tileHeight = r.integer(doc, "tileheight", "", 16, true);
  map.properties = r.properties(doc, "");
  if (map.tileWidth <= 0 || map.tileHeight <= 0 || map.tileWidth > kMaxTileSize || map.tileHeight > kMaxTileSize)
    r.fail("tilewidth", "tiles need a size from 1 to " + std::to_string(kMaxTileSize) + " pixels");
  // Every placement is measured from the map's height, and the terrain is built over
  // its whole area: a size out of reason misplaces or drowns everything.
  bool sized = true;
  for (const auto& [key, value] : {std::pair{"width", map.width}, std::pair{"height", map.height}}) {
    // A missing key was already reported when the value was read, so it is passed over here.
    if (doc.contains(key) && (value < 1 || value > kMaxMapSide)) {
      r.fail(key, "must be a whole number from 1 to " + std::to_string(kMaxMapSide) + ", is " + std::to_string(value));
      sized = false;
    }
  }
  // Each side can be within its limit while the area is not: 10000 x 400 is exactly the most
  // allowed, 10000 x 401 is refused. The area is checked only when no side was rejected above.
  if (sized && static_cast<long long>(map.width) * map.height > kMaxMapTiles)
    r.fail("width", "the map has " + std::to_string(static_cast<long long>(map.width) * map.height) + " tiles; at most " +
                        std::to_string(kMaxMapTiles));
  // A bad header stops the load here, before external tile set files are opened or layers are
  // walked.
  if (!r.ok()) return std::nullopt;
  // External tile sets are looked for relative to the map's own folder, not the working directory.
  const auto folder = std::filesystem::path(file).parent_path();
  if (doc.contains("tilesets") && doc["tilesets"].is_array()) {
    const auto& sets = doc["tilesets"];
    for (size_t i = 0; i < sets.size(); ++i)
      if (auto set = readTileset(r, sets[i], folder, "tilesets[" + std::to_string(i) + "]."))
        map.tilesets.push_back(std::move(*set));
  }
  if (doc.contains("layers")) readLayers(r, doc["layers"], "", {}, map, "layers");
  // Second check of the count, covering what the tile sets and layers refused. Pieces that were
  // merely dropped do not count.
  if (!r.ok()) return std::nullopt;
  // Also reached when every set was dropped as broken. It is a report only, so a map made of
  // objects alone still loads.
  if (map.tilesets.empty()) r.drop("tilesets", "the map has no tile sets; none of its tiles can be drawn");
  return map;
}

// Failures before parsing are pushed by hand in the same file, place, reason form, because the
// Reader does not exist until parseTiledMap makes it.
std::optional<TiledMap> loadTiledMap(const std::string& path, std::vector<std::string>& errors) {
  auto text = readFile(path);
  if (!text) {
    errors.push_back(path + ": (file): missing");
    return std::nullopt;
  }
  if (jsonNestingDepth(*text) > kMaxContentNesting) {
    errors.push_back(path + ": (document): nested deeper than " + std::to_string(kMaxContentNesting) + " levels");
    return std::nullopt;
  }
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded()) {
    errors.push_back(path + ": (document): not valid JSON");
    return std::nullopt;
  }
  return parseTiledMap(doc, path, errors);
}

} // namespace duskrun
