// A stage map's pits and the world's end: a dead zone has to close its pit, and under
// every map lies the world bound.
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "world/StageMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace duskrun {
namespace {

// Ten tiles by six; the floor is two tiles deep (y 0..2) with a pit at x 4..6 whose
// walls end at the map's bottom. `zone` is the dead zone's rectangle in map pixels.
nlohmann::json pitMap(int x, int y, int w, int h) {
  std::string data;
  for (int row = 0; row < 6; ++row)
    for (int column = 0; column < 10; ++column) {
      const bool floor = row >= 4 && (column < 4 || column > 5);
      data += std::string(data.empty() ? "" : ",") + (floor ? "1" : "0");
    }
  return nlohmann::json::parse(R"({"width": 10, "height": 6, "tilewidth": 16, "tileheight": 16,
    "tilesets": [{"firstgid": 1, "name": "tiles", "image": "../sprites/tiles.png", "tilewidth": 16, "tileheight": 16,
                  "margin": 1, "spacing": 1, "columns": 8, "tilecount": 24}],
    "layers": [
    {"type": "tilelayer", "name": "Ground", "width": 10, "height": 6, "data": [)" + data + R"(],
     "properties": [{"name": "collision", "type": "string", "value": "Ground"}]},
    {"type": "objectgroup", "name": "Zones", "objects": [
      {"id": 9, "name": "DeadZone", "type": "DeadZone", "x": )" + std::to_string(x) + R"(, "y": )" +
                               std::to_string(y) + R"(, "width": )" + std::to_string(w) + R"(, "height": )" +
                               std::to_string(h) + "}]}]}");
}

struct Rig {
  Rig() {
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    physics = std::make_unique<PhysicsSystem>(SystemConfig{}, PhysicsSettings::fromContent());
    engine.addSystem(physics.get(), PhysicsSystem::kPriority);
  }
  ~Rig() {
    engine.removeSystem(physics.get());
    physics.reset();
  }
  StageMap* build(const nlohmann::json& doc) {
    std::vector<std::string> errors;
    auto map = parseTiledMap(doc, "Stage/pit.tmj", errors);
    EXPECT_TRUE(map);
    if (!map) return nullptr;
    SceneObject* stage = engine.world().createObject("Stage");
    auto* builder = stage->addComponent<StageMap>();
    // Where the map would sit, so its tile set's image is found beside it.
    builder->map = "Stage/pit.tmj";
    builder->build(*map);
    return builder;
  }
  Engine engine;
  std::unique_ptr<PhysicsSystem> physics;
};

struct PitCase {
  const char* name;
  int x, y, w, h;    // map pixels, y down; the map is 96 pixels high
  const char* gap;   // the end nothing meets, or null when the zone closes its pit
};
// A failing case names itself.
void PrintTo(const PitCase& c, std::ostream* out) { *out << c.name; }

class DeadZones : public ::testing::TestWithParam<PitCase> {};

TEST_P(DeadZones, ADeadZoneMustCloseItsPit) {
  const PitCase c = GetParam();
  Rig rig;
  LogCapture log;
  StageMap* built = rig.build(pitMap(c.x, c.y, c.w, c.h));
  ASSERT_TRUE(built);
  SceneObject* zone = built->object().find("DeadZone");
  if (!c.gap) {
    EXPECT_TRUE(built->errors.empty()) << built->errors.front();
    EXPECT_TRUE(zone) << "built";
    return;
  }
  ASSERT_EQ(built->errors.size(), 1u);
  const std::string expected =
      std::string("Stage/pit.tmj: objects.9: DeadZone: nothing solid meets its ") + c.gap + " end";
  EXPECT_EQ(built->errors.front().rfind(expected, 0), 0u) << built->errors.front();
  EXPECT_TRUE(log.contains("objects.9: DeadZone")) << log.text();
  EXPECT_FALSE(zone) << "left out: the world bound catches what falls there";
}

INSTANTIATE_TEST_SUITE_P(
    Pits, DeadZones,
    ::testing::Values(PitCase{"BetweenTheWallsUnderTheirTops", 64, 80, 32, 16, nullptr},
                      PitCase{"SunkIntoTheWalls", 48, 80, 64, 16, nullptr},
                      PitCase{"LyingOnTheFloor", 16, 56, 32, 8, nullptr},
                      PitCase{"BelowTheWallsEnds", 48, 112, 64, 16, "left and right"},
                      PitCase{"NarrowerThanThePit", 72, 80, 16, 16, "left and right"},
                      PitCase{"ShortOfTheRightWall", 64, 80, 24, 16, "right"}),
    [](const ::testing::TestParamInfo<PitCase>& info) { return std::string(info.param.name); });

TEST(WorldBound, LiesUnderTheWholeMapAndBeyondItsSides) {
  Rig rig;
  StageMap* built = rig.build(pitMap(64, 80, 32, 16));
  ASSERT_TRUE(built);
  SceneObject* bound = built->object().find("WorldBound");
  ASSERT_TRUE(bound);
  EXPECT_TRUE(bound->compareTag("WorldBound"));
  auto* box = bound->getComponent<BoxCollider>();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isTrigger());
  const Vec2 at = bound->transform().position();
  const Vec2 size = box->size();
  EXPECT_NEAR(at.y + size.y * 0.5f, -built->worldmargin, 1e-4f) << "its top, below the map's bottom";
  EXPECT_LE(at.x - size.x * 0.5f, -10.0f) << "a map's width past the left edge";
  EXPECT_GE(at.x + size.x * 0.5f, 20.0f) << "and past the right";
}

} // namespace
} // namespace duskrun
