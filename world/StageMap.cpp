/*
 * Turns a Tiled map into scene objects when the component is created. The layers are taken in
 * order: tile layers become sprites and edge chains, while object layers give enemy zones,
 * inventory placements, template instances and plain shapes. A floor trigger below the map comes
 * last. Pieces that cannot be built are reported into the shared errors list and the rest of the
 * map is still built. Map pixels run downwards and world units upwards, so rows and points are
 * flipped on the way.
 */
#include "world/StageMap.h"

#include "engine/anim/SpriteSheet.h"
#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/EdgeChainCollider.h"
#include "engine/physics/PolygonCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "stage/InventoryControl.h"
#include "stage/StageControl.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace duskrun {

DUSKRUN_COMPONENT(StageMap) {
  type.field("map", &StageMap::map)
      .field("pixelsPerUnit", &StageMap::pixelsPerUnit)
      .field("origin", &StageMap::origin)
      .field("worldmargin", &StageMap::worldmargin);
}

namespace {

// These classes keep solid colliders in buildShape, where other classes become triggers. DeadZone
// is among them, so solidAt also counts a dead zone as solid.
bool isTerrain(const std::string& cls) {
  return cls == "Ground" || cls == "WallSlide" || cls == "OneWayPlatform" || cls == "Platform" || cls == "DeadZone";
}

// A missing property and one that is not a string both come back empty, so callers treat a "layer"
// given as a number as not set.
std::string textProperty(const TiledProperties& properties, const std::string& key) {
  auto found = properties.find(key);
  return (found != properties.end() && found->second.is_string()) ? found->second.get<std::string>() : std::string();
}

// A property as a field reads it: a string holding a list or an object ("[2, 4]",
// for the vector fields Tiled has no type for) is that list or object.
nlohmann::json fieldValue(const nlohmann::json& value) {
  if (!value.is_string()) return value;
  const std::string& text = value.get_ref<const std::string&>();
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos || (text[first] != '[' && text[first] != '{')) return value;
  // Parsing runs without exceptions: "[2, 4]" becomes an array, and text that only starts like
  // one, such as "[left", stays the string it was.
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  return parsed.is_discarded() ? value : parsed;
}

// The layer an object goes on: its "layer" property, else the layer named as its
// class, else Default.
int layerFor(const TiledProperties& properties, const std::string& cls, const std::string& where,
             const std::function<void(std::string)>& report) {
  const std::string named = textProperty(properties, "layer");
  if (!named.empty()) {
    const int index = Layers::index(named);
    if (index >= 0) return index;
    // An unknown name is reported but does not lose the object, which falls through to the layer
    // of its class.
    report(where + ": layer: no physics layer \"" + named + "\"");
  }
  const int byClass = Layers::index(cls);
  return byClass >= 0 ? byClass : 0;
}

// Where a shape object lies, in world units: its bounding box.
struct Area {
  Vec2 min{}, max{};
  // The borders count as inside, so areas that share an edge both contain a point on it.
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// The result leaves out the StageMap's origin; a caller that compares it with placed objects has
// to add that itself.
Area areaOf(const TiledMap& source, const TiledObject& shape, float pixelsPerUnit) {
  Vec2 topLeft = shape.position;
  Vec2 size = shape.size;
  // A tile object's position is its bottom left corner, so its top lies one height further up, at
  // a smaller y.
  if (shape.shape == TiledShape::Tile) topLeft.y -= shape.size.y;
  if (shape.shape == TiledShape::Polygon || shape.shape == TiledShape::Polyline) {
    // Points are relative to the object's position. The search starts from the first point rather
    // than from zero, which would stretch the box to the position; an empty list gives a box
    // without size there.
    Vec2 lo = shape.points.empty() ? Vec2{} : shape.points.front(), hi = lo;
    for (const Vec2& p : shape.points) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    topLeft = {shape.position.x + lo.x, shape.position.y + lo.y};
    size = {hi.x - lo.x, hi.y - lo.y};
  }
  // The flip in y makes the top corner the larger one, so least and greatest are sorted out again
  // after the conversion.
  const Vec2 a = source.toWorld(topLeft, pixelsPerUnit);
  const Vec2 b = source.toWorld({topLeft.x + size.x, topLeft.y + size.y}, pixelsPerUnit);
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// Whether a point (world units) is inside the solid terrain of the map: a cell of a
// colliding tile layer or a solid shape. One-way platforms hold nothing from below or
// the side, so they do not count.
bool solidAt(const TiledMap& source, Vec2 p, float pixelsPerUnit) {
  for (const TiledLayer& layer : source.layers) {
    if (layer.kind == TiledLayer::Kind::Tiles) {
      // A tile layer without a "collision" property is decoration and holds nothing.
      if (textProperty(layer.properties, "collision").empty()) continue;
      const float tileW = static_cast<float>(source.tileWidth) / pixelsPerUnit;
      const float tileH = static_cast<float>(source.tileHeight) / pixelsPerUnit;
      // The cast to int below cuts towards zero, so without this a point at -0.5 would be read as
      // lying in column or row 0.
      if (p.x < 0.0f || p.y < 0.0f) continue;
      const int column = static_cast<int>(p.x / tileW);
      // Map rows count from the top: in a layer 10 rows high with tiles 1 unit high, a point at y
      // 2.3 is in row 9 - 2 = 7.
      const int row = layer.height - 1 - static_cast<int>(p.y / tileH);
      if (layer.tileAt(column, row) != 0) return true;
    } else if (layer.kind == TiledLayer::Kind::Objects) {
      for (const TiledObject& shape : layer.objects) {
        const bool solid = isTerrain(shape.type) && shape.type != "OneWayPlatform";
        // An object with a template is instantiated or placed rather than built as a shape, so its
        // rectangle is no terrain. Polygons are judged by their bounding box, which can reach
        // beyond their outline.
        if (solid && shape.shape != TiledShape::Point && shape.shape != TiledShape::Polyline &&
            textProperty(shape.properties, "template").empty() && areaOf(source, shape, pixelsPerUnit).contains(p))
          return true;
      }
    }
  }
  return false;
}

// Where a template object stands, in map pixels: a point itself, the bottom centre of
// a rectangle, ellipse or tile.
Vec2 anchorOf(const TiledObject& placed) {
  if (placed.shape == TiledShape::Rectangle || placed.shape == TiledShape::Ellipse)
    return {placed.position.x + placed.size.x * 0.5f, placed.position.y + placed.size.y};
  // A tile's position is already at its bottom edge, so only x is moved to the middle.
  if (placed.shape == TiledShape::Tile) return {placed.position.x + placed.size.x * 0.5f, placed.position.y};
  return placed.position;
}

// Resource path of a tile set's image, relative to the map's folder in content/.
std::string imageResource(const std::string& mapPath, const std::string& image) {
  // The path is cleaned as text, without looking at the disk: a map "stages/one.json" with the
  // image "../art/tiles.png" gives "art/tiles.png".
  std::filesystem::path path = std::filesystem::path(mapPath).parent_path() / image;
  return path.lexically_normal().generic_string();
}

} // namespace

// Collects the sides where a filled cell meets an empty one, joins them end to end into closed
// loops and drops the corners on straight runs. Two cells side by side have six such sides and
// come out as one loop of four corners. Outer outlines run clockwise, and holes run the other way.
std::vector<std::vector<Vec2>> StageMap::outlineCells(const std::vector<bool>& filled, int width, int height) {
  // Cells outside the grid count as empty, so solids at the border of the map get closed outlines
  // too. Row 0 is the bottom row here.
  auto at = [&](int c, int r) {
    return c >= 0 && r >= 0 && c < width && r < height && filled[static_cast<size_t>(r * width + c)];
  };
  struct Edge {
    int x0, y0, x1, y1;
    bool used = false;
  };
  std::vector<Edge> edges;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      if (!at(c, r)) continue;
      // Clockwise with y up: the solid is always on the right of an edge.
      if (!at(c, r + 1)) edges.push_back({c, r + 1, c + 1, r + 1});
      if (!at(c + 1, r)) edges.push_back({c + 1, r + 1, c + 1, r});
      if (!at(c, r - 1)) edges.push_back({c + 1, r, c, r});
      if (!at(c - 1, r)) edges.push_back({c, r, c, r + 1});
    }
  }
  // Edges are looked up by their starting corner. A corner has one edge leaving it, or two where
  // cells touch only diagonally.
  std::map<std::pair<int, int>, std::vector<size_t>> starting;
  for (size_t i = 0; i < edges.size(); ++i) starting[{edges[i].x0, edges[i].y0}].push_back(i);

  std::vector<std::vector<Vec2>> loops;
  for (size_t first = 0; first < edges.size(); ++first) {
    if (edges[first].used) continue;
    std::vector<std::pair<int, int>> corners;
    size_t current = first;
    // Each edge is used once, so the walk has to end, and the outer loop then picks up outlines
    // not yet traced, such as holes and separate islands.
    while (!edges[current].used) {
      Edge& edge = edges[current];
      edge.used = true;
      corners.push_back({edge.x0, edge.y0});
      const int dx = edge.x1 - edge.x0, dy = edge.y1 - edge.y0;
      // Where two cells touch only at a corner, turning right keeps them apart.
      size_t next = current;
      int bestTurn = 2;
      for (size_t candidate : starting[{edge.x1, edge.y1}]) {
        if (edges[candidate].used) continue;
        const int ex = edges[candidate].x1 - edges[candidate].x0, ey = edges[candidate].y1 - edges[candidate].y0;
        const int cross = dx * ey - dy * ex;
        // A negative cross product is a right turn: heading (1, 0) and then (0, -1) gives -1 and
        // rank 0. Straight on ranks 1 and a left turn 2, and the lowest rank wins.
        const int turn = cross < 0 ? 0 : (cross == 0 ? 1 : 2);
        // While next is still current no candidate has been taken, so the first one is accepted
        // whatever its turn; a left turn would otherwise never beat the starting 2.
        if (next == current || turn < bestTurn) {
          next = candidate;
          bestTurn = turn;
        }
      }
      // No unused edge leaves this corner, so the walk is back where it began and the loop is
      // closed.
      if (next == current) break;
      current = next;
    }
    // Keep only the corners where the outline turns.
    std::vector<Vec2> loop;
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
      // Adding n before subtracting keeps the unsigned index from wrapping below 0, and the modulo
      // lets the first and last corners be judged like the others.
      const auto& prev = corners[(i + n - 1) % n];
      const auto& here = corners[i];
      const auto& next = corners[(i + 1) % n];
      const int cross = (here.first - prev.first) * (next.second - here.second) -
                        (here.second - prev.second) * (next.first - here.first);
      // The product is 0 on a straight run: of (0, 1), (1, 1), (2, 1) the middle one is dropped.
      // Long floors thus become one edge, without a joint at each tile.
      if (cross != 0) loop.push_back({static_cast<float>(here.first), static_cast<float>(here.second)});
    }
    if (loop.size() >= 3) loops.push_back(std::move(loop));
  }
  return loops;
}

// Logging comes first because the move leaves the string without its text.
void StageMap::report(std::string error) {
  logError(error);
  errors.push_back(std::move(error));
}

void StageMap::onCreated() {
  if (map.empty()) return;
  errors.clear();
  // The loader adds its messages straight to errors, so they are only logged below; passing them
  // through report would store them twice.
  auto source = loadTiledMap(Content::instance().fileOf(map, "").string(), errors);
  // A map that loads may still have left pieces out; each says so.
  for (const auto& error : errors) logError(error);
  if (source) build(*source);
}

bool StageMap::build(const TiledMap& source) {
  // Counts tile layers only, hidden ones included, so a later tile layer gets a higher sorting
  // order than an earlier one.
  int order = 0;
  zoneCounts_.clear();
  for (const TiledLayer& layer : source.layers) {
    if (layer.kind == TiledLayer::Kind::Tiles) {
      buildTileLayer(source, layer, order++);
      continue;
    }
    if (layer.kind != TiledLayer::Kind::Objects) continue;
    const bool zoned = !textProperty(layer.properties, std::string(kParentProperty)).empty();
    // Looked up once per layer, so a bad parent is reported once. The layer's zones are then
    // skipped without further messages, while its other objects are still built.
    SceneObject* group = zoned ? zoneGroup(source, layer) : nullptr;
    for (const TiledObject& object : layer.objects) {
      // Slots build nothing by themselves: buildZone gathers them from the same layer, so their
      // order relative to the zone does not matter.
      if (object.type == kSlotClass) continue;
      if (object.type == kZoneClass) {
        if (group) buildZone(source, layer, object, *group);
        else if (!zoned)
          report(source.file + ": objects." + std::to_string(object.id) + ": an " + std::string(kZoneClass) +
                 " zone belongs in an object layer whose \"" + std::string(kParentProperty) +
                 "\" property is enemyrespawngroup or enemycombatgroup");
        continue;
      }
      buildObject(source, layer, object);
    }
  }
  buildWorldBound(source);
  return true;
}

SceneObject* StageMap::zoneGroup(const TiledMap& source, const TiledLayer& layer) {
  const std::string name = textProperty(layer.properties, std::string(kParentProperty));
  auto* stage = getComponent<StageControl>();
  // Points at the stage's own handle rather than at the object, so a group created below is stored
  // in the stage and the next layer with the same parent finds it.
  Handle<SceneObject>* field = !stage                          ? nullptr
                               : name == "enemyrespawngroup" ? &stage->enemyrespawngroup
                               : name == "enemycombatgroup"  ? &stage->enemycombatgroup
                                                             : nullptr;
  if (!field) {
    report(source.file + ": layers." + layer.name + ".parent: " +
           (stage ? "\"" + name + "\" is neither enemyrespawngroup nor enemycombatgroup"
                  : std::string("no stage controller beside the map to hold the zones")) +
           "; its zones are left out");
    return nullptr;
  }
  // A stage that names no group gets one, under the stage, named as the field.
  if (!*field) *field = object().world().createObject(name, &object());
  return field->get();
}

// Describes the zone as a template node in JSON, with a trigger box and its respawn component, and
// instantiates that, so the map's property overrides can be merged in as plain JSON first.
void StageMap::buildZone(const TiledMap& source, const TiledLayer& layer, const TiledObject& zone, SceneObject& group) {
  const std::string where = source.file + ": objects." + std::to_string(zone.id);
  if (zone.shape != TiledShape::Rectangle) {
    report(where + ": an " + std::string(kZoneClass) + " zone is a rectangle");
    return;
  }
  // A zone's number is its place among its group's zones: the key its enemies report
  // their deaths by and the run's save keeps.
  auto counted = zoneCounts_.find(&group);
  // Numbering goes on after children the group already has: with two of them, the first zone is
  // number 2. The counter is kept per group for the whole build, so layers that share a group do
  // not repeat numbers.
  if (counted == zoneCounts_.end())
    counted = zoneCounts_.emplace(&group, static_cast<int>(group.transform().childCount())).first;
  const int number = counted->second++;
  // A wrong name is only reported; the zone is still built under its counted number. Inserting a
  // zone in the middle of a map therefore shifts the numbers of those after it.
  if (zone.name != std::to_string(number))
    report(where + ": zone named \"" + zone.name + "\" is zone " + std::to_string(number) + " of " + group.name() +
           "; name it \"" + std::to_string(number) + "\" (it is keyed " + std::to_string(number) + ")");
  const Area area = areaOf(source, zone, pixelsPerUnit);
  const Vec2 low = area.min + origin, high = area.max + origin;

  // The group comes from zoneGroup, which returns one only when a StageControl sits beside the
  // map, so that pointer is used here without a check.
  nlohmann::json respawn = {{"type", kZoneClass},
                            {"zonetype", &group == getComponent<StageControl>()->enemycombatgroup.get() ? "Combat" : "Enemy"}};
  // Slots: the EnemySlot points inside the rectangle, one group per enemy id in the
  // order the ids first appear.
  nlohmann::json groups = nlohmann::json::array();
  for (const TiledObject& slot : layer.objects) {
    if (slot.type != kSlotClass || slot.shape != TiledShape::Point) continue;
    const Vec2 at = toWorld(source, slot.position);
    // Slots on the border count as inside, so one lying on an edge shared by two zones of a layer
    // belongs to both.
    if (at.x < low.x || at.x > high.x || at.y < low.y || at.y > high.y) continue;
    const int id = tiledProperty<int>(slot.properties, "id", 0);
    if (id < 0 || id > 255) {
      report(source.file + ": objects." + std::to_string(slot.id) + ".id: enemy id " + std::to_string(id) +
             " cannot be saved (0 to 255); the slot is left out");
      continue;
    }
    // Given limits are world units measured from the map, so origin.x is added: with an origin at
    // x 10, a min of 4 becomes 14. Without the property the slot is limited by the zone's own
    // side.
    const float min = slot.properties.count("min") ? tiledProperty<float>(slot.properties, "min", 0.0f) + origin.x : low.x;
    const float max = slot.properties.count("max") ? tiledProperty<float>(slot.properties, "max", 0.0f) + origin.x : high.x;
    nlohmann::json* into = nullptr;
    for (auto& existing : groups)
      if (existing["id"] == id) into = &existing;
    if (!into) {
      groups.push_back({{"id", id}, {"startpos", nlohmann::json::array()}, {"min", nlohmann::json::array()},
                        {"max", nlohmann::json::array()}});
      // Taken anew after the push, since growing the array can move its elements. The position and
      // both limits are then appended together, so the three lists stay the same length and one
      // index means one slot.
      into = &groups.back();
    }
    (*into)["startpos"].push_back({at.x, at.y});
    (*into)["min"].push_back(min);
    (*into)["max"].push_back(max);
  }
  respawn["tmp"] = std::move(groups);
  // "EnemyRespawn.field" and deeper ("EnemyRespawn.resetcamcombat.size") override it.
  const std::string prefix = std::string(kZoneClass) + ".";
  for (const auto& [key, value] : zone.properties) {
    if (!key.starts_with(prefix)) {
      report(where + ": properties." + key + ": a zone takes \"" + prefix + "field\" properties only");
      continue;
    }
    // Walks down one level per dot: "EnemyRespawn.resetcamcombat.size" loses its prefix, steps
    // into resetcamcombat, which is created if missing, and sets size there.
    nlohmann::json* field = &respawn;
    std::string path = key.substr(prefix.size());
    for (size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.')) {
      field = &(*field)[path.substr(0, dot)];
      path = path.substr(dot + 1);
    }
    (*field)[path] = fieldValue(value);
  }
  // Checked after the overrides, because only a property can make the zone type "Boss"; the type
  // set above is Combat or Enemy. The test for an empty list has to stand before the access to its
  // first entry.
  if (respawn["zonetype"] == "Boss" && (respawn["tmp"].empty() || respawn["tmp"][0]["startpos"].empty()))
    report(where + ": a boss zone needs an " + std::string(kSlotClass) + " point inside it, where the boss comes out");

  const nlohmann::json node = {{"name", std::to_string(number)},
                               {"layer", "Trigger"},
                               {"components",
                                {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {high.x - low.x, high.y - low.y}}},
                                 respawn}}};
  InstantiateOptions options;
  // Size and position go together: corners at (2, 0) and (10, 6) give a box of 8 by 6 centred on
  // (6, 3).
  options.position = (low + high) * 0.5f;
  options.parent = &group;
  options.errors = &errors;
  instantiateNode(object().world(), node, source.file, options);
}

void StageMap::buildWorldBound(const TiledMap& source) {
  const float width = static_cast<float>(source.width * source.tileWidth) / pixelsPerUnit;
  // Deep enough that nothing falls through it between two steps, whatever its speed.
  constexpr float kDepth = 20.0f;
  SceneObject* bound = object().world().createObject("WorldBound", &object());
  bound->setTag("WorldBound");
  const int trigger = Layers::index("Trigger");
  bound->setLayer(trigger >= 0 ? trigger : 0);
  // The centre lies half the depth below the margin, so the top edge is exactly worldmargin under
  // the map's bottom; a negative margin counts as 0. For a map 100 wide with a margin of 5, the
  // box covers x from -100 to 200 and y from -5 to -25, measured from origin.
  bound->transform().setPosition(origin + Vec2{width * 0.5f, -std::max(worldmargin, 0.0f) - kDepth * 0.5f});
  auto* box = bound->addComponent<BoxCollider>();
  box->setSize({width * 3.0f, kDepth});
  box->setTrigger(true);
}

// Both ends of the zone have to meet something solid. On false buildShape leaves the dead zone out
// altogether, so the reported map has no hazard there.
bool StageMap::closesItsPit(const TiledMap& source, const TiledObject& zone, const std::string& where) {
  const Area area = areaOf(source, zone, pixelsPerUnit);
  // Beside each end: a wall that rises from the zone's top (a pit's side) or the ground
  // the zone lies on, just below its bottom.
  constexpr float kBeside = 0.05f;
  // The probes stand just outside the zone's ends, so the zone, itself terrain to solidAt, cannot
  // answer for its own walls. For a zone from x 4 to 8 with its top at 1, the left upper probe is
  // at (3.95, 1.05).
  auto met = [&](float x) {
    return solidAt(source, {x, area.max.y + kBeside}, pixelsPerUnit) ||
           solidAt(source, {x, area.min.y - kBeside}, pixelsPerUnit);
  };
  const bool left = met(area.min.x - kBeside);
  const bool right = met(area.max.x + kBeside);
  if (left && right) return true;
  report(where + ": DeadZone: nothing solid meets its " + (left ? "right" : right ? "left" : "left and right") +
         " end, so a hero falls past it out of the world; let the pit's walls come down to its top edge, or "
         "widen it into them");
  return false;
}

// Drawing and collision are two separate passes over the layer. A tile with no matching frame is
// not drawn but is still solid, since the second pass looks only at whether the cell is filled.
void StageMap::buildTileLayer(const TiledMap& source, const TiledLayer& layer, int order) {
  SceneObject* group = object().world().createObject(layer.name, &object());
  group->transform().setPosition(origin);
  // A hidden layer with collision has to stay active, because its colliders are children of this
  // group; its tiles are kept out of sight by not being created.
  group->setActive(layer.visible || !textProperty(layer.properties, "collision").empty());
  const float tileW = static_cast<float>(source.tileWidth) / pixelsPerUnit;
  const float tileH = static_cast<float>(source.tileHeight) / pixelsPerUnit;
  std::string sorting = textProperty(layer.properties, "sortingLayer");
  if (sorting.empty()) sorting = "Ground";

  // Tile ids to sheet frames, found by where the tile sits in the set's image.
  std::map<const TiledTileset*, std::shared_ptr<const SpriteSheet>> sheets;
  // A failed load leaves the cached entry empty and comes round again with the set's next tile, so
  // this set keeps the message to one per image.
  std::set<std::string> reported;
  if (layer.visible) {
    for (int row = 0; row < layer.height; ++row) {
      for (int column = 0; column < layer.width; ++column) {
        const std::uint32_t gid = layer.tileAt(column, row);
        if (gid == 0) continue;
        const TiledTileset* set = source.tilesetOf(gid);
        if (!set) continue;
        auto& sheet = sheets[set];
        if (!sheet) {
          std::string image = imageResource(map, set->image);
          // Sheets are loaded by name without the extension.
          if (image.size() > 4 && image.ends_with(".png")) image.resize(image.size() - 4);
          sheet = SpriteSheet::load(image);
          if (!sheet && reported.insert(image).second)
            report(source.file + ": tilesets." + set->name + ": no sprite sheet \"" + image + "\"");
        }
        if (!sheet) continue;
        const int local = static_cast<int>(gid) - set->firstGid;
        // A tile set that gives no column count is read as one column, which keeps the divisions
        // below from dividing by zero.
        const int columns = std::max(set->columns, 1);
        // The pixel position follows from the id: with firstGid 1, id 12 is local tile 11, which
        // in 10 columns is column 1 of row 1. With 16 pixel tiles, a spacing of 1 and no margin
        // that is (17, 17), and a frame has to start exactly there.
        const int px = set->margin + (local % columns) * (set->tileWidth + set->spacing);
        const int py = set->margin + (local / columns) * (set->tileHeight + set->spacing);
        const SpriteFrame* frame = nullptr;
        for (const auto& [name, candidate] : sheet->frames())
          if (candidate.x == px && candidate.y == py) frame = &candidate;
        if (!frame) continue;
        SceneObject* tile = object().world().createObject("tile", group);
        // The top row of the map gets the highest y: in a layer 10 rows high, row 0 is placed 9
        // tile heights up.
        tile->transform().setLocalPosition({static_cast<float>(column) * tileW,
                                            static_cast<float>(layer.height - 1 - row) * tileH});
        auto* renderer = tile->addComponent<SpriteRenderer>();
        renderer->sprite = SpriteRef{sheet, frame};
        renderer->sortingLayer = sorting;
        renderer->sortingOrder = order;
      }
    }
  }

  const std::string collision = textProperty(layer.properties, "collision");
  if (collision.empty()) return;
  const int physicsLayer = Layers::index(collision);
  // The tiles are in place by now, so a misspelt collision layer costs the solidity and not the
  // picture.
  if (physicsLayer < 0) {
    report(source.file + ": layers." + layer.name + ".collision: no physics layer \"" + collision + "\"");
    return;
  }
  // Filled from the bottom row up, as outlineCells expects; copied in map order the outlines would
  // come out upside down.
  std::vector<bool> filled(static_cast<size_t>(layer.width * layer.height), false);
  for (int row = 0; row < layer.height; ++row)
    for (int column = 0; column < layer.width; ++column)
      filled[static_cast<size_t>((layer.height - 1 - row) * layer.width + column)] = layer.tileAt(column, row) != 0;
  for (auto& outline : outlineCells(filled, layer.width, layer.height)) {
    SceneObject* solid = object().world().createObject(collision, group);
    solid->setLayer(physicsLayer);
    solid->setTag(collision);
    // Corners come back in whole cells: (3, 2) with tiles of 0.5 units becomes (1.5, 1). They stay
    // relative to the group, which already stands at origin.
    for (Vec2& point : outline) point = {point.x * tileW, point.y * tileH};
    auto* chain = solid->addComponent<EdgeChainCollider>();
    chain->setPoints(outline);
    chain->setLoop(true);
  }
}

void StageMap::buildObject(const TiledMap& source, const TiledLayer& layer, const TiledObject& object) {
  (void)layer;
  const std::string path = textProperty(object.properties, "template");
  // addPlacement returns true once the object is its concern, even when it reported a fault and
  // placed nothing, so a refused pickup is not then built as an ordinary template.
  if (!path.empty() && addPlacement(source, object, path)) return;
  if (!path.empty()) return placeTemplate(source, object, path);
  // An object with neither a template nor a class builds nothing and is not reported, so it can
  // serve as a note in the map.
  if (!object.type.empty()) return buildShape(source, object);
}

void StageMap::buildShape(const TiledMap& source, const TiledObject& shape) {
  const std::string where = source.file + ": objects." + std::to_string(shape.id);
  // Tested before anything is created, so a rejected dead zone leaves no empty object behind.
  if (shape.type == "DeadZone" && !closesItsPit(source, shape, where)) return;
  SceneObject* zone = object().world().createObject(shape.name.empty() ? shape.type : shape.name, &object());
  zone->setTag(shape.type);
  zone->setLayer(layerFor(shape.properties, shape.type, where, [this](std::string e) { report(std::move(e)); }));
  const bool terrain = isTerrain(shape.type);
  const Vec2 size{shape.size.x / pixelsPerUnit, shape.size.y / pixelsPerUnit};
  Collider* collider = nullptr;
  switch (shape.shape) {
  case TiledShape::Rectangle:
  case TiledShape::Tile: {
    // Tile objects stand on their bottom edge; rectangles hang from their top.
    const Vec2 topLeft = shape.shape == TiledShape::Tile ? Vec2{shape.position.x, shape.position.y - shape.size.y}
                                                          : shape.position;
    zone->transform().setPosition(toWorld(source, {topLeft.x + shape.size.x * 0.5f, topLeft.y + shape.size.y * 0.5f}));
    if (shape.type == "OneWayPlatform") {
      // Only the top surface, one-sided: the hero jumps up through it and lands on it.
      auto* chain = zone->addComponent<EdgeChainCollider>();
      // The points are relative to the object's centre: a platform of 4 by 1 gets the line from
      // (-2, 0.5) to (2, 0.5).
      chain->setPoints({{-size.x * 0.5f, size.y * 0.5f}, {size.x * 0.5f, size.y * 0.5f}});
      collider = chain;
    } else {
      auto* box = zone->addComponent<BoxCollider>();
      box->setSize(size);
      collider = box;
    }
    break;
  }
  case TiledShape::Ellipse: {
    zone->transform().setPosition(
        toWorld(source, {shape.position.x + shape.size.x * 0.5f, shape.position.y + shape.size.y * 0.5f}));
    auto* circle = zone->addComponent<CircleCollider>();
    // Only the width sets the radius, so an ellipse 6 wide and 4 high becomes a circle of radius 3
    // about its centre.
    circle->setRadius(size.x * 0.5f);
    collider = circle;
    break;
  }
  case TiledShape::Polygon:
  case TiledShape::Polyline: {
    zone->transform().setPosition(toWorld(source, shape.position));
    std::vector<Vec2> points;
    // Points stay relative to the object's position, with y turned round: (32, 16) at 16 pixels
    // per unit becomes (2, -1).
    for (const Vec2& p : shape.points) points.push_back({p.x / pixelsPerUnit, -p.y / pixelsPerUnit});
    // Terrain polygons become closed chains, like the outlines of tile layers. Other polygons are
    // filled, so a trigger also covers their inside; polylines are open chains whatever their
    // class.
    if (shape.shape == TiledShape::Polygon && !terrain) {
      auto* polygon = zone->addComponent<PolygonCollider>();
      polygon->setPoints(points);
      collider = polygon;
    } else {
      auto* chain = zone->addComponent<EdgeChainCollider>();
      chain->setPoints(points);
      chain->setLoop(shape.shape == TiledShape::Polygon);
      collider = chain;
    }
    break;
  }
  case TiledShape::Point:
    zone->transform().setPosition(toWorld(source, shape.position));
    report(where + ": shape: a point has no area; give \"" + shape.type + "\" a rectangle");
    return;
  }
  // A class that is not terrain only notices what enters it and blocks nothing.
  if (collider && !terrain) collider->setTrigger(true);
}

// False means that the object is not of a kind the inventory places, and the caller goes on with
// it; true means that it is dealt with, placed or reported.
bool StageMap::addPlacement(const TiledMap& source, const TiledObject& placed, const std::string& path) {
  const std::string& kind = placed.type;
  if (kind != "Pickup" && kind != "ItemBox" && kind != "Treasure" && kind != "AdsBox") return false;
  const std::string where = source.file + ": objects." + std::to_string(placed.id);
  StageControl* stage = getComponent<StageControl>();
  // The StageControl beside the map comes first, and the current stage stands in when there is
  // none.
  if (!stage) stage = StageControl::INSTANCE.get();
  InventoryControl* inventory = stage ? stage->inventory.get() : nullptr;
  if (!inventory) {
    report(where + ": " + kind + ": the stage has no inventory to place it; give its StageControl one");
    return true;
  }
  TemplateRef ref;
  ref.path = path;
  ref.asset = Content::instance().loadTemplate(path);
  if (!ref.asset) {
    report(where + ": template: cannot load \"" + path + "\"");
    return true;
  }
  for (const auto& [key, value] : placed.properties)
    if (key != "template")
      report(where + ": properties." + key + ": the inventory places a " + kind +
             " from its template alone; make a template with the change and name that");
  const Vec2 at = toWorld(source, anchorOf(placed));
  // Pickups are one entry each; the other kinds share their kind's one template.
  InstanItem* list = nullptr;
  size_t placedSoFar = 0;
  if (kind == "Pickup") {
    // Each pickup added here is an entry with one position, but an entry already in the inventory
    // may hold several, so positions are counted rather than entries.
    for (const InstanItem& entry : inventory->instanitems) placedSoFar += entry.position.size();
  } else {
    list = kind == "ItemBox" ? &inventory->instanitemboxs : kind == "Treasure" ? &inventory->instantreasures
                                                                               : &inventory->instanads;
    placedSoFar = list->position.size();
  }
  // Compared before adding, so the list can reach the limit but not pass it.
  if (placedSoFar >= static_cast<size_t>(InstanItem::kMaxPlacements)) {
    report(where + ": " + kind + ": a stage holds at most " + std::to_string(InstanItem::kMaxPlacements) + " of them " +
           "(a saved run numbers them in a byte); this one is left out");
    return true;
  }
  if (!list) {
    inventory->instanitems.push_back({ref, {at}});
    return true;
  }
  // The first object of a kind fixes the template for the rest. A later one naming another is
  // reported and still adds its position below.
  if (!list->itemprefeb) list->itemprefeb = ref;
  else if (list->itemprefeb.path != path)
    report(where + ": template: every " + kind + " of a stage is one template, \"" + list->itemprefeb.path +
           "\" here; this one is placed as that");
  list->position.push_back(at);
  return true;
}

void StageMap::placeTemplate(const TiledMap& source, const TiledObject& placed, const std::string& path) {
  const std::string where = source.file + ": objects." + std::to_string(placed.id);
  auto found = Content::instance().loadTemplate(path);
  if (!found) {
    report(where + ": template: cannot load \"" + path + "\"");
    return;
  }
  // "Type.field" or "child/path:Type.field" become the template's overrides.
  nlohmann::json overrides = nlohmann::json::object();
  for (const auto& [key, value] : placed.properties) {
    if (key == "template" || key == "layer") continue;
    // Split at the last dot, so the part before it may contain dots or a child path:
    // "arm:Mover.travel" sets travel under "arm:Mover". A dot at either end would leave one part
    // empty and is reported.
    const size_t dot = key.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) {
      report(where + ": properties." + key + ": expected \"Type.field\" or \"child:Type.field\"");
      continue;
    }
    // Properties with the same part before the dot gather in one object, so several fields of one
    // component can be overridden together.
    overrides[key.substr(0, dot)][key.substr(dot + 1)] = fieldValue(value);
  }
  InstantiateOptions options;
  options.position = toWorld(source, anchorOf(placed));
  options.parent = &object();
  options.overrides = &overrides;
  // A bad override is the map's fault: its reports name the map and the object.
  options.overridesFile = source.file;
  options.overridesPlace = "objects." + std::to_string(placed.id);
  // The template's own reports are logged where they arise; they are kept here too.
  options.errors = &errors;
  SceneObject* instance = instantiate(object().world(), *found, options);
  // The name is set after the instance exists and only when the map gives one, so unnamed objects
  // keep the name they were created with.
  if (instance && !placed.name.empty()) instance->setName(placed.name);
}

} // namespace duskrun
