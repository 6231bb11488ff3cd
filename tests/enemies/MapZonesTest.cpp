// Zones and slots as a stage map places them: the layer names the group, each
// EnemyRespawn rectangle becomes a zone numbered by its place, the EnemySlot points in
// it its slots, and what would save wrongly or never work is reported.
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "enemies/EnemyRespawn.h"
#include "stage/StageControl.h"
#include "world/StageMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace duskrun {
namespace {

using Json = nlohmann::json;

// The tag follows the kind of JSON value. Integers are asked about before numbers in general,
// because an integer is a number too: 300 is tagged "int" and 5.0 "float". Whatever is neither a
// boolean nor a number is tagged "string".
Json prop(const std::string& name, const Json& value) {
  const char* type = value.is_boolean() ? "bool" : value.is_number_integer() ? "int" : value.is_number() ? "float" : "string";
  return {{"name", name}, {"type", type}, {"value", value}};
}
// Map pixels from tiles: x right, y down from the top of a 10-tile-high map.
Json rect(int id, const std::string& name, const std::string& cls, float x, float top, float w, float h, Json props = Json::array()) {
  // Arguments are in tiles and are multiplied by 16: x 4, top 4, 10 wide and 4 high is written as
  // 64, 64, 160 and 64. The bottom edge of that rectangle is 8 tiles from the top, so 2 units
  // above the bottom of the map.
  return {{"id", id}, {"name", name}, {"type", cls}, {"x", x * 16}, {"y", top * 16}, {"width", w * 16},
          {"height", h * 16}, {"properties", props}};
}
// A point has no size and an empty name, so only its class, place and properties tell slots apart.
// A top of 8 puts it 2 units above the bottom of the map.
Json point(int id, const std::string& cls, float x, float top, Json props) {
  return {{"id", id}, {"name", ""}, {"type", cls}, {"point", true}, {"x", x * 16}, {"y", top * 16},
          {"width", 0}, {"height", 0}, {"properties", props}};
}
// The "parent" property is written only when a parent is given. Without one the layer carries no
// properties at all, which the case of a zone outside a group layer relies on.
Json layer(const std::string& name, Json objects, const std::string& parent = "") {
  Json l = {{"type", "objectgroup"}, {"name", name}, {"objects", objects}};
  if (!parent.empty()) l["properties"] = Json::array({prop("parent", parent)});
  return l;
}
// The expected heights in the tests depend on the 10 tiles given here: y is 10 minus the distance
// from the top, plus the origin.
Json mapWith(Json layers) {
  return {{"width", 40}, {"height", 10}, {"tilewidth", 16}, {"tileheight", 16}, {"layers", layers}};
}

// The stage object lives in the engine's world, so the raw pointers kept here are good only as
// long as the engine is. The stage stays off until a test switches it on.
struct Rig {
  Rig() {
    // The root is set first because the physics settings below are read from the content.
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    physics = std::make_unique<PhysicsSystem>(SystemConfig{}, PhysicsSettings::fromContent());
    engine.addSystem(physics.get(), PhysicsSystem::kPriority);
    stageObject = engine.world().createObject("Stage");
    // Off, so the controller spawns nothing; the map builds all the same.
    stageObject->setActive(false);
    stage = stageObject->addComponent<StageControl>();
    builder = stageObject->addComponent<StageMap>();
  }
  // The engine was handed a bare pointer to the physics system, so it has to let go of it before
  // the system is destroyed. The engine itself goes later, with the other members.
  ~Rig() {
    engine.removeSystem(physics.get());
    physics.reset();
  }
  // Parser errors land in a local list and fail the test here, while the builder's stay in
  // builder->errors for reported() to search. Tests can therefore ignore the result. The file name
  // passed to the parser is the one the reports are expected to show.
  bool build(const Json& doc, Vec2 origin = {}) {
    std::vector<std::string> errors;
    auto map = parseTiledMap(doc, "Stage/zones.tmj", errors);
    EXPECT_TRUE(map) << (errors.empty() ? "" : errors.front());
    if (!map) return false;
    builder->origin = origin;
    return builder->build(*map);
  }
  // Null when the group, the child or its component is missing, so tests assert the result before
  // using it.
  EnemyRespawn* zone(SceneObject* group, const std::string& name) {
    SceneObject* found = group ? group->find(name) : nullptr;
    return found ? found->getComponent<EnemyRespawn>() : nullptr;
  }
  bool reported(const std::string& part) const {
    for (const auto& e : builder->errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }
  Engine engine;
  std::unique_ptr<PhysicsSystem> physics;
  SceneObject* stageObject = nullptr;
  StageControl* stage = nullptr;
  StageMap* builder = nullptr;
  LogCapture log;
};

// Both zones are named "0" without a clash, since numbering starts again in each group. The origin
// of (100, -50) is added so that a position left unmoved cannot pass.
TEST(MapZones, ZonesGoUnderTheirLayersGroupWithOneGroupOfSlotsPerEnemyId) {
  Rig rig;
  rig.build(mapWith({layer("Spawns",
                           {rect(1, "0", "EnemyRespawn", 4, 4, 10, 4),
                            point(2, "EnemySlot", 6, 8, {prop("id", 0)}),
                            point(3, "EnemySlot", 8, 8, {prop("id", 4), prop("min", 5.0), prop("max", 11.0)}),
                            point(4, "EnemySlot", 12, 8, {prop("id", 0)}),
                            point(5, "EnemySlot", 30, 8, {prop("id", 0)})},
                           "enemyrespawngroup"),
                     layer("Arena", {rect(6, "0", "EnemyRespawn", 20, 2, 12, 6,
                                          {prop("EnemyRespawn.maxcombatenemy", 3),
                                           prop("EnemyRespawn.resetcamcombat.size", 11.25),
                                           prop("EnemyRespawn.resetcamcombat.vclampX", "[20, 40]")}),
                                     point(7, "EnemySlot", 22, 8, {prop("id", 0)})},
                           "enemycombatgroup")}),
            {100.0f, -50.0f});
  // The streamed part runs only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(rig.builder->errors.empty()) << rig.builder->errors.front();
  ASSERT_TRUE(rig.stage->enemyrespawngroup) << "made for the map, the stage naming none";
  EnemyRespawn* spawn = rig.zone(rig.stage->enemyrespawngroup.get(), "0");
  ASSERT_TRUE(spawn);
  EXPECT_EQ(spawn->type, EnemyRespawn::Type::Enemy);
  // The map's bottom-left is at (100, -50): the zone spans x 104..114, y -48..-44.
  EXPECT_EQ(spawn->transform().position(), (Vec2{109.0f, -46.0f}));
  EXPECT_EQ(spawn->getComponent<BoxCollider>()->size(), (Vec2{10.0f, 4.0f}));
  ASSERT_EQ(spawn->tmp.size(), 2u) << "ids 0 and 4, in the order they first appear";
  EXPECT_EQ(spawn->tmp[0].id, 0);
  // Slots at x 6 and 12 become 106 and 112, and their height of 2 becomes -48. The third slot with
  // id 0, at x 30, lies outside the zone's 4..14.
  EXPECT_EQ(spawn->tmp[0].startpos, (std::vector<Vec2>{{106.0f, -48.0f}, {112.0f, -48.0f}}))
      << "the slot outside the zone is not its";
  EXPECT_EQ(spawn->tmp[0].min, (std::vector<float>{104.0f, 104.0f})) << "no range: the zone's";
  EXPECT_EQ(spawn->tmp[1].id, 4);
  // A slot's own range is in map units and moves with the map: 5 and 11 become 105 and 111.
  EXPECT_EQ(spawn->tmp[1].min, (std::vector<float>{105.0f}));
  EXPECT_EQ(spawn->tmp[1].max, (std::vector<float>{111.0f}));
  EnemyRespawn* arena = rig.zone(rig.stage->enemycombatgroup.get(), "0");
  ASSERT_TRUE(arena);
  EXPECT_EQ(arena->type, EnemyRespawn::Type::Combat) << "the combat group's zones fight";
  EXPECT_EQ(arena->maxcombatenemy, 3);
  EXPECT_FLOAT_EQ(arena->resetcamcombat.size, 11.25f);
  // Unlike a slot's range, the clamp is not moved by the origin: 20 and 40 stay as written.
  EXPECT_EQ(arena->resetcamcombat.vclampX, (Vec2{20.0f, 40.0f})) << "a vector written as a list in a string";
  // The terrain and the world's bound move with the map.
  EXPECT_EQ(rig.stageObject->find("WorldBound")->transform().position().y, -50.0f - 6.0f - 10.0f);
}

struct SlipCase {
  const char* name;
  Json layers;
  const char* report;
};
void PrintTo(const SlipCase& c, std::ostream* out) { *out << c.name; }

class MapZoneSlips : public ::testing::TestWithParam<SlipCase> {};

// The two checks search all the errors independently, so further reports beside the expected one
// do no harm.
TEST_P(MapZoneSlips, AreReportedWithTheFileAndTheObject) {
  const SlipCase c = GetParam();
  Rig rig;
  rig.build(mapWith(c.layers));
  // Here the list may well be empty when the check fails, so the message asks before taking the
  // first entry.
  EXPECT_TRUE(rig.reported(c.report)) << (rig.builder->errors.empty() ? "nothing reported" : rig.builder->errors.front());
  EXPECT_TRUE(rig.reported("Stage/zones.tmj: ")) << "names the file";
}

// Apart from its slip each map is well formed. The slot with id 300, for example, lies inside its
// zone, so it is the id that is reported and not a stray slot.
INSTANTIATE_TEST_SUITE_P(
    Slips, MapZoneSlips,
    ::testing::Values(
        SlipCase{"NamedOtherThanItsPlace",
                 Json::array({layer("S", {rect(1, "0", "EnemyRespawn", 2, 2, 4, 4), rect(2, "5", "EnemyRespawn", 8, 2, 4, 4)},
                                    "enemyrespawngroup")}),
                 "zone named \"5\" is zone 1"},
        SlipCase{"AnIdThatCannotBeSaved",
                 Json::array({layer("S", {rect(1, "0", "EnemyRespawn", 2, 2, 8, 4), point(2, "EnemySlot", 4, 5, {prop("id", 300)})},
                                    "enemyrespawngroup")}),
                 "enemy id 300 cannot be saved"},
        SlipCase{"ABossZoneWithNoSlot",
                 Json::array({layer("S", {rect(1, "0", "EnemyRespawn", 2, 2, 8, 4, {prop("EnemyRespawn.zonetype", "Boss")})},
                                    "enemyrespawngroup")}),
                 "a boss zone needs an EnemySlot"},
        SlipCase{"AGroupTheStageDoesNotHave",
                 Json::array({layer("S", {rect(1, "0", "EnemyRespawn", 2, 2, 8, 4)}, "enemies")}),
                 "\"enemies\" is neither"},
        SlipCase{"AZoneOutsideAGroupLayer", Json::array({layer("S", {rect(1, "0", "EnemyRespawn", 2, 2, 8, 4)})}),
                 "belongs in an object layer whose \"parent\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A wrong name is reported but does not stop the build: the second rectangle, named "7", is found
// under "1".
TEST(MapZones, AMisnamedZoneIsStillKeyedByItsPlace) {
  Rig rig;
  rig.build(mapWith({layer("S", {rect(1, "0", "EnemyRespawn", 2, 2, 4, 4), rect(2, "7", "EnemyRespawn", 8, 2, 4, 4)},
                           "enemyrespawngroup")}));
  EnemyRespawn* second = rig.zone(rig.stage->enemyrespawngroup.get(), "1");
  ASSERT_TRUE(second) << "named by its place, as the saved keys are";
  // The rig leaves the stage off, so it is switched on before the zone is asked for its index.
  rig.stageObject->setActive(true);
  EXPECT_EQ(second->zoneIndex(), 1);
}

} // namespace
} // namespace duskrun
