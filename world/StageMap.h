#pragma once
// Builds a stage's terrain, zones and placed objects from a Tiled map (.tmj) in
// content/. The conventions a designer follows are in content/README.md:
//
//   tile layers      drawn tiles; a "collision" property ("Ground", "WallSlide") turns
//                    the layer's filled cells into solid outlines on that layer
//   shape objects    their class is the tag: Ground, WallSlide, OneWayPlatform,
//                    Platform, DeadZone become terrain; any other class (BossZone,
//                    BossFight, ...) a trigger zone
//   the world bound  a "WorldBound" trigger under the whole map
//   template objects a "template" property places that template; properties named
//                    "Type.field" or "child/path:Type.field" override its fields
//   enemy zones      in an object layer whose "parent" names the stage's
//                    enemyrespawngroup or enemycombatgroup: rectangles of class
//                    EnemyRespawn become spawn, boss or combat zones of that group,
//                    the EnemySlot points inside each its slots
//   placements       template points of class Pickup, ItemBox, Treasure or AdsBox are
//                    not placed here but handed to the stage's inventory, in object
//                    order, which places them at the stage's start by number
//
// The map's bottom-left corner lies at `origin` in the world, so a stage may reach
// below y 0 or left of x 0.
#include "engine/assets/TiledMap.h"
#include "engine/core/Component.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace duskrun {

class StageMap : public Component {
public:
  // Resource path of the map file, with its extension ("Stage/sandbox.tmj").
  std::string map;
  float pixelsPerUnit = 16.0f;
  // Where the map's bottom-left corner lies in the world.
  Vec2 origin{};
  // How far below the map's bottom edge the world ends: there a "WorldBound" trigger,
  // reaching a map's width beyond each side, catches whatever left the world.
  float worldmargin = 6.0f;
  // Reports of the last build, each naming file and place.
  std::vector<std::string> errors;

  void onCreated() override;
  // Builds `source` under this object; false when nothing could be built.
  bool build(const TiledMap& source);

  // Outlines of the filled cells of a grid (row 0 at the bottom), clockwise, each
  // corner once, in cell units: what a solid tile layer collides with.
  static std::vector<std::vector<Vec2>> outlineCells(const std::vector<bool>& filled, int width, int height);

  // Classes of the objects that make enemy zones and their slots, and the layer
  // property naming the group they go under.
  static constexpr std::string_view kZoneClass = "EnemyRespawn";
  static constexpr std::string_view kSlotClass = "EnemySlot";
  static constexpr std::string_view kParentProperty = "parent";

private:
  // Map pixels to the world, with the map's origin.
  Vec2 toWorld(const TiledMap& source, Vec2 pixels) const { return source.toWorld(pixels, pixelsPerUnit) + origin; }
  void report(std::string error);
  // The group a layer's zones go under ("parent"), made when the stage has none; null
  // (and reported) for a name the stage does not know.
  SceneObject* zoneGroup(const TiledMap& source, const TiledLayer& layer);
  void buildZone(const TiledMap& source, const TiledLayer& layer, const TiledObject& zone, SceneObject& group);
  void buildTileLayer(const TiledMap& source, const TiledLayer& layer, int order);
  void buildObject(const TiledMap& source, const TiledLayer& layer, const TiledObject& object);
  void buildShape(const TiledMap& source, const TiledObject& object);
  void placeTemplate(const TiledMap& source, const TiledObject& object, const std::string& path);
  // A numbered placement for the inventory; false when the object is not one.
  bool addPlacement(const TiledMap& source, const TiledObject& object, const std::string& path);
  void buildWorldBound(const TiledMap& source);
  // A dead zone whose ends no terrain meets lets a hero fall past it, out of the world.
  bool closesItsPit(const TiledMap& source, const TiledObject& zone, const std::string& where);
  // Zones placed so far under each group, for their numbers.
  std::map<SceneObject*, int> zoneCounts_;
};

} // namespace duskrun
