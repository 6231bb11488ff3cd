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
//   placements       template points of class Pickup, ItemBox, Treasure or AdsBox are
//                    not placed here but handed to the stage's inventory, in object
//                    order, which places them at the stage's start by number
#include "engine/assets/TiledMap.h"
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace duskrun {

class StageMap : public Component {
public:
  // Resource path of the map file, with its extension ("Stage/sandbox.tmj").
  std::string map;
  float pixelsPerUnit = 16.0f;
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

private:
  void report(std::string error);
  void buildTileLayer(const TiledMap& source, const TiledLayer& layer, int order);
  void buildObject(const TiledMap& source, const TiledLayer& layer, const TiledObject& object);
  void buildShape(const TiledMap& source, const TiledObject& object);
  void placeTemplate(const TiledMap& source, const TiledObject& object, const std::string& path);
  // A numbered placement for the inventory; false when the object is not one.
  bool addPlacement(const TiledMap& source, const TiledObject& object, const std::string& path);
  void buildWorldBound(const TiledMap& source);
  // A dead zone whose ends no terrain meets lets a hero fall past it, out of the world.
  bool closesItsPit(const TiledMap& source, const TiledObject& zone, const std::string& where);
};

} // namespace duskrun
