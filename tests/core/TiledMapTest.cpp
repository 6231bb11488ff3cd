// The stage-map reader: what it takes from a map, and what it refuses and why.
#include "engine/assets/TiledMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace duskrun {
namespace {

const std::string kFixtures = DUSKRUN_TEST_FIXTURES;

TEST(TiledMap, ReadsLayersObjectsTileSetsAndProperties) {
  std::vector<std::string> errors;
  auto map = loadTiledMap(kFixtures + "/Maps/small.tmj", errors);
  // Everything below dereferences the map, so a failed load ends the test here and shows the first
  // error.
  ASSERT_TRUE(map) << (errors.empty() ? "" : errors.front());
  EXPECT_EQ(map->width, 4);
  // The fallback of -1 differs from the stored 0, so a property that was not found cannot pass for
  // one that was.
  EXPECT_EQ(tiledProperty(map->properties, "stage", -1), 0);

  ASSERT_EQ(map->tilesets.size(), 2u);
  EXPECT_EQ(map->tilesets[0].name, "ground") << "read from the .tsj beside the map";
  EXPECT_EQ(map->tilesets[0].tiles.at(3).type, "OneWay");
  // Ids 16 and 17 sit on the seam: the first set still owns 16 and the second begins at 17, so a
  // lookup that is off by one fails one of the two.
  EXPECT_EQ(map->tilesetOf(16)->name, "ground");
  EXPECT_EQ(map->tilesetOf(17)->name, "props");

  const TiledLayer* ground = map->layer("Terrain/Ground");
  ASSERT_NE(ground, nullptr) << "group names prefix their layers";
  EXPECT_EQ(ground->offset, (Vec2{8, 0}));
  // The type is spelled out because the fallback "" would otherwise be deduced as a character type
  // and not as std::string.
  EXPECT_EQ(tiledProperty<std::string>(ground->properties, "role", ""), "Ground");
  EXPECT_EQ(ground->tileAt(0, 2), 1u);
  EXPECT_EQ(ground->tileAt(2, 1), 4u) << "flip bits are cleared from tile ids";
  // Column 9 lies outside a map 4 wide; the answer is 0, the same as for an empty cell, and not an
  // error.
  EXPECT_EQ(ground->tileAt(9, 9), 0u);

  const TiledLayer* spawns = map->layer("Spawns");
  ASSERT_NE(spawns, nullptr);
  ASSERT_EQ(spawns->objects.size(), 4u);
  EXPECT_EQ(spawns->objects[0].shape, TiledShape::Point);
  EXPECT_EQ(spawns->objects[0].type, "PlayerStart");
  const TiledObject& box = spawns->objects[1];
  EXPECT_EQ(box.type, "ItemBox") << "\"class\" is read where \"type\" is absent";
  EXPECT_EQ(box.shape, TiledShape::Tile);
  // 17 is the first id of the second set; the vertical flip is kept as a flag of its own instead
  // of staying in the number.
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
  // The text itself is sound JSON, so a refusal comes from the map reader and not from the parser,
  // which would throw.
  auto doc = nlohmann::json::parse(GetParam().json);
  EXPECT_FALSE(parseTiledMap(doc, kFixtures + "/Maps/bad.tmj", errors));
  ASSERT_FALSE(errors.empty());
  // Only the first error is read, so the cause has to be reported ahead of anything that follows
  // from it.
  EXPECT_NE(errors.front().find("bad.tmj: "), std::string::npos) << errors.front();
  EXPECT_NE(errors.front().find(GetParam().reason), std::string::npos) << errors.front();
}

// Some rows pin which check wins. Compressed data is also base64, yet the compression is named; in
// Huge both sides are too large and width is named; Chunks sets no infinite flag on the map, so
// the layer's chunks alone give it away. TooManyTiles passes the range check with 10000 on each
// side and fails on the product, 100000000 against 4000000. ShortData brings 3 tiles for 2 x 2 =
// 4. The object width of 3.9e126 fits a double but not a float, which ends near 3.4e38; the limit
// of 100000000 stops it first.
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
        // A negative height would put every object below the world it belongs to.
        BadMap{"NegativeHeight", R"({"width": 4, "height": -3, "tilewidth": 16, "tileheight": 16})",
               "height: must be a whole number from 1 to 10000, is -3"},
        BadMap{"ZeroWidth", R"({"width": 0, "height": 3, "tilewidth": 16, "tileheight": 16})",
               "width: must be a whole number from 1 to 10000, is 0"},
        BadMap{"Huge", R"({"width": 100000000, "height": 100000000, "tilewidth": 16, "tileheight": 16})",
               "width: must be a whole number from 1 to 10000, is 100000000"},
        // Found by the map fuzzer: a size past a float's range became an infinite body.
        BadMap{"ObjectFarPastAnyMap",
               R"({"width": 4, "height": 3, "tilewidth": 16, "tileheight": 16, "layers": [{"type": "objectgroup", "name": "Z",
                   "objects": [{"id": 5, "type": "Tutorial", "x": -128, "y": 64, "width": 3.9e126, "height": 32, "ellipse": true}]}]})",
               "layers[0].objects[0].width: expected a number from -100000000 to 100000000"},
        BadMap{"TooManyTiles", R"({"width": 10000, "height": 10000, "tilewidth": 16, "tileheight": 16})",
               "the map has 100000000 tiles; at most 4000000"},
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

// Pieces the game cannot use are reported and left out; the rest of the map loads.
struct BrokenPiece {
  const char* name;
  // Borrowed: the strings behind it are the namespace constants below, which live as long as the
  // program.
  const char* json;
  const char* report;
  std::function<void(const TiledMap&)> check;
};

void PrintTo(const BrokenPiece& piece, std::ostream* out) { *out << piece.name; }

class MapsWithABrokenPiece : public ::testing::TestWithParam<BrokenPiece> {};

TEST_P(MapsWithABrokenPiece, LoadWithoutItAndSaySo) {
  std::vector<std::string> errors;
  // No folder of fixtures is needed in this path, since no document here names a tile set file.
  auto map = parseTiledMap(nlohmann::json::parse(GetParam().json), "Stage/piece.tmj", errors);
  // Errors alone do not mean failure: these maps come back together with a report, and only a null
  // map is a refusal.
  ASSERT_TRUE(map) << (errors.empty() ? "" : errors.front());
  const std::string expected = std::string("Stage/piece.tmj: ") + GetParam().report;
  // The report may stand anywhere among the errors, but find must return 0: the message has to
  // open with the path and the report.
  EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(expected) == 0; }))
      << (errors.empty() ? std::string("no report") : errors.front());
  GetParam().check(*map);
}

// A member of a larger object, not a document. Four tiles from firstgid 1 give the valid ids 1 to
// 4, which the data below is built around.
constexpr const char* kTileset =
    R"("tilesets": [{"firstgid": 1, "name": "tiles", "image": "t.png", "tilewidth": 16, "tileheight": 16, "columns": 2, "tilecount": 4}])";

// Builds a map of 3 x 1. The first argument must be a whole "tilesets" member, as the comma after
// it is fixed and an empty string would break the JSON; layers goes inside the brackets and may
// hold several, separated by commas.
std::string mapWith(const std::string& tilesets, const std::string& layers) {
  return R"({"width": 3, "height": 1, "tilewidth": 16, "tileheight": 16, )" + tilesets + R"(, "layers": [)" + layers + "]}";
}

// A named constant because the table keeps only the c_str() pointer; a temporary from mapWith
// would be gone by the time the test reads it. Here 1 and 4 are the ends of the valid range and 5
// is one past it.
const std::string pastEveryTileset = mapWith(kTileset, R"({"type": "tilelayer", "name": "G", "width": 3, "height": 1, "data": [1, 5, 4]})");
const std::string negativeTile = mapWith(kTileset, R"({"type": "tilelayer", "name": "G", "width": 3, "height": 1, "data": [-3, 2, 0]})");
// Without tile sets no id can belong to one, so even tile 1 ends up empty.
const std::string noTilesets = mapWith(R"("tilesets": [])", R"({"type": "tilelayer", "name": "G", "width": 3, "height": 1, "data": [1, 0, 0]})");
// The two objects differ in the sign of the width; the second shows that reading goes on after a
// bad one.
const std::string negativeObject = mapWith(kTileset, R"({"type": "objectgroup", "name": "Zones", "objects": [
    {"id": 1, "type": "Ground", "x": 0, "y": 0, "width": -16, "height": 8},
    {"id": 2, "type": "Ground", "x": 0, "y": 0, "width": 16, "height": 8}]})");

INSTANTIATE_TEST_SUITE_P(
    Table, MapsWithABrokenPiece,
    ::testing::Values(
        BrokenPiece{"TileIdPastEveryTileset", pastEveryTileset.c_str(),
                    "layers[0].data[1]: tile id 5 is in no tile set; left empty",
                    [](const TiledMap& m) {
                      EXPECT_EQ(m.layers[0].tileAt(0, 0), 1u);
                      // Only the bad cell turns to 0; its neighbours keep their ids and places, so
                      // nothing shifts.
                      EXPECT_EQ(m.layers[0].tileAt(1, 0), 0u);
                      EXPECT_EQ(m.layers[0].tileAt(2, 0), 4u);
                    }},
        BrokenPiece{"NegativeTileId", negativeTile.c_str(), "layers[0].data[0]: tile id -3 is negative; left empty",
                    [](const TiledMap& m) {
                      EXPECT_EQ(m.layers[0].tileAt(0, 0), 0u);
                      EXPECT_EQ(m.layers[0].tileAt(1, 0), 2u);
                    }},
        BrokenPiece{"NoTilesets", noTilesets.c_str(), "tilesets: the map has no tile sets",
                    [](const TiledMap& m) { EXPECT_EQ(m.layers[0].tileAt(0, 0), 0u); }},
        BrokenPiece{"ObjectOfNegativeSize", negativeObject.c_str(),
                    "layers[0].objects[0].width: must not be negative, is -16; object 1 left out",
                    [](const TiledMap& m) {
                      ASSERT_EQ(m.layers[0].objects.size(), 1u);
                      // The object left out leaves no gap: the one with id 2 is now at index 0.
                      EXPECT_EQ(m.layers[0].objects[0].id, 2);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace duskrun
