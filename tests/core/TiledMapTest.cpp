// The stage-map reader: what it takes from a map, and what it refuses and why.
#include "engine/assets/TiledMap.h"

#include <gtest/gtest.h>

namespace duskrun {
namespace {

const std::string kFixtures = DUSKRUN_TEST_FIXTURES;

TEST(TiledMap, ReadsLayersObjectsTileSetsAndProperties) {
  std::vector<std::string> errors;
  auto map = loadTiledMap(kFixtures + "/Maps/small.tmj", errors);
  ASSERT_TRUE(map) << (errors.empty() ? "" : errors.front());
  EXPECT_EQ(map->width, 4);
  EXPECT_EQ(tiledProperty(map->properties, "stage", -1), 0);

  ASSERT_EQ(map->tilesets.size(), 2u);
  EXPECT_EQ(map->tilesets[0].name, "ground") << "read from the .tsj beside the map";
  EXPECT_EQ(map->tilesets[0].tiles.at(3).type, "OneWay");
  EXPECT_EQ(map->tilesetOf(16)->name, "ground");
  EXPECT_EQ(map->tilesetOf(17)->name, "props");

  const TiledLayer* ground = map->layer("Terrain/Ground");
  ASSERT_NE(ground, nullptr) << "group names prefix their layers";
  EXPECT_EQ(ground->offset, (Vec2{8, 0}));
  EXPECT_EQ(tiledProperty<std::string>(ground->properties, "role", ""), "Ground");
  EXPECT_EQ(ground->tileAt(0, 2), 1u);
  EXPECT_EQ(ground->tileAt(2, 1), 4u) << "flip bits are cleared from tile ids";
  EXPECT_EQ(ground->tileAt(9, 9), 0u);

  const TiledLayer* spawns = map->layer("Spawns");
  ASSERT_NE(spawns, nullptr);
  ASSERT_EQ(spawns->objects.size(), 4u);
  EXPECT_EQ(spawns->objects[0].shape, TiledShape::Point);
  EXPECT_EQ(spawns->objects[0].type, "PlayerStart");
  const TiledObject& box = spawns->objects[1];
  EXPECT_EQ(box.type, "ItemBox") << "\"class\" is read where \"type\" is absent";
  EXPECT_EQ(box.shape, TiledShape::Tile);
  EXPECT_EQ(box.gid, 17u);
  EXPECT_TRUE(box.flippedVertically);
  EXPECT_EQ(tiledProperty(box.properties, "index", 0), 4);
  EXPECT_EQ(spawns->objects[2].points.size(), 2u);
  EXPECT_EQ(map->layer("Sky")->kind, TiledLayer::Kind::Image);
  EXPECT_FLOAT_EQ(map->layer("Sky")->parallax.x, 0.2f);

  // World units are y up with the map's bottom-left at the origin.
  EXPECT_EQ(map->toWorld({16, 32}, 16), (Vec2{1, 1}));
}

struct BadMap {
  const char* name;
  const char* json;
  const char* reason;
};
// A failing case names itself.
void PrintTo(const BadMap& c, std::ostream* out) { *out << c.name; }

class RefusedMaps : public ::testing::TestWithParam<BadMap> {};

TEST_P(RefusedMaps, SayWhatToChange) {
  std::vector<std::string> errors;
  auto doc = nlohmann::json::parse(GetParam().json);
  EXPECT_FALSE(parseTiledMap(doc, kFixtures + "/Maps/bad.tmj", errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find("bad.tmj: "), std::string::npos) << errors.front();
  EXPECT_NE(errors.front().find(GetParam().reason), std::string::npos) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedMaps,
    ::testing::Values(
        BadMap{"Infinite", R"({"infinite": true, "width": 1, "height": 1, "tilewidth": 16, "tileheight": 16})", "finite maps only"},
        BadMap{"Isometric", R"({"orientation": "isometric", "width": 1, "height": 1, "tilewidth": 16, "tileheight": 16})",
               "only orthogonal"},
        BadMap{"Compressed",
               R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": [{"type": "tilelayer", "name": "G", "width": 1, "height": 1, "encoding": "base64", "compression": "zlib", "data": "eJw="}]})",
               "compressed; save the map with CSV"},
        BadMap{"Base64",
               R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": [{"type": "tilelayer", "name": "G", "width": 1, "height": 1, "encoding": "base64", "data": "AQAAAA=="}]})",
               "base64; save the map with CSV"},
        BadMap{"Chunks",
               R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": [{"type": "tilelayer", "name": "G", "chunks": []}]})",
               "is infinite"},
        BadMap{"ShortData",
               R"({"width": 2, "height": 2, "tilewidth": 16, "tileheight": 16, "layers": [{"type": "tilelayer", "name": "G", "width": 2, "height": 2, "data": [1, 2, 3]}]})",
               "holds 3 tiles, not width x height"},
        BadMap{"XmlTileset",
               R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "tilesets": [{"firstgid": 1, "source": "ground.tsx"}]})",
               "is not JSON; embed it in the map or export it as .tsj"},
        BadMap{"MissingTileset",
               R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "tilesets": [{"firstgid": 1, "source": "gone.tsj"}]})",
               "cannot read tile set"},
        BadMap{"UnknownLayer",
               R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": [{"type": "hologram", "name": "H"}]})",
               "unknown layer type \"hologram\""},
        BadMap{"NoSize", R"({"tilewidth": 16, "tileheight": 16})", "width: missing"},
        BadMap{"ZeroTileWidth", R"({"width": 1, "height": 1, "tilewidth": 0, "tileheight": 16})", "tiles need a size"},
        BadMap{"ZeroTileHeight", R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 0})", "tiles need a size"},
        BadMap{"TextObject",
               R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": [{"type": "objectgroup", "name": "O", "objects": [{"id": 1, "text": {"text": "hello"}}]}]})",
               "text objects are not read by the game"},
        BadMap{"OnePointPolygon",
               R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": [{"type": "objectgroup", "name": "O", "objects": [{"id": 1, "polygon": [{"x": 0, "y": 0}]}]}]})",
               "a shape needs at least two points"},
        BadMap{"EmptyPolyline",
               R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": [{"type": "objectgroup", "name": "O", "objects": [{"id": 1, "polyline": []}]}]})",
               "a shape needs at least two points"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace duskrun
