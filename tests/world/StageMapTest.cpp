// Maps placing world objects: what a placed object's overrides may not do.
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "world/Mover.h"
#include "world/StageMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace duskrun {
namespace {

// A one-object map placing the moving platform with its duration overridden.
nlohmann::json platformMap(float duration) {
  // The object's id, 7, is what a report names it by. std::to_string writes the duration with its
  // decimals, -2 as -2.000000, so it stays a valid JSON number.
  return nlohmann::json::parse(R"({"width": 20, "height": 10, "tilewidth": 16, "tileheight": 16,
    "layers": [{"type": "objectgroup", "name": "Objects", "objects": [
      {"id": 7, "name": "Lift", "x": 64, "y": 96, "point": true, "properties": [
        {"name": "template", "type": "string", "value": "World/MovingPlatform"},
        {"name": "Mover.duration", "type": "float", "value": )" + std::to_string(duration) + "}]}]}]}");
}

// An engine with the game's physics, which the platform's body needs.
struct PhysicsRig {
  // The content root comes first, because the physics settings are read from the content.
  PhysicsRig() {
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    physics = std::make_unique<PhysicsSystem>(SystemConfig{}, PhysicsSettings::fromContent());
    engine.addSystem(physics.get(), PhysicsSystem::kPriority);
  }
  // The engine holds only a pointer to the physics, so it is taken out before it is destroyed.
  ~PhysicsRig() {
    engine.removeSystem(physics.get());
    physics.reset();
  }
  Engine engine;
  std::unique_ptr<PhysicsSystem> physics;
};

// Zero and a negative duration are each refused with a report, and the platform is still built,
// with the 3.5 of its template.
TEST(StageMap, AMoverThatWouldNeverMoveIsReportedAndKeepsItsTemplatesDuration) {
  for (const float duration : {0.0f, -2.0f}) {
    SCOPED_TRACE(duration);
    PhysicsRig rig;
    Engine& engine = rig.engine;
    // Has to exist before the build, which is when the report is logged.
    LogCapture log;
    std::vector<std::string> errors;
    auto map = parseTiledMap(platformMap(duration), "Stage/lift.tmj", errors);
    ASSERT_TRUE(map);
    SceneObject* stage = engine.world().createObject("Stage");
    auto* builder = stage->addComponent<StageMap>();
    builder->build(*map);

    const auto& reports = builder->errors;
    const bool said = std::any_of(reports.begin(), reports.end(), [](const std::string& e) {
      // rfind() from position 0 only matches at the start, so the report may go on after this
      // text.
      return e.rfind("Stage/lift.tmj: objects.7.Mover.duration: must be above 0", 0) == 0;
    });
    EXPECT_TRUE(said) << (reports.empty() ? std::string("no report") : reports.front());
    EXPECT_TRUE(log.contains("Mover.duration")) << log.text();

    SceneObject* lift = stage->find("Lift");
    ASSERT_NE(lift, nullptr);
    auto* mover = lift->getComponent<Mover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->duration, 3.5f) << "the template's own duration";
    const Vec2 start = lift->transform().position();
    // Fifty frames of 0.02 are one second, well short of 3.5, so the platform should be on its
    // way.
    for (int i = 0; i < 50; ++i) engine.runFrame(0.02);
    EXPECT_NE(lift->transform().position(), start) << "the platform stopped";
  }
}

} // namespace
} // namespace duskrun
