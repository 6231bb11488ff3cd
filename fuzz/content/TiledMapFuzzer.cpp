// Stage maps as the game loads them: the Tiled reader, then the stage builder that
// turns layers and objects into terrain, zones and placed templates, then a few
// physics steps. What must hold: no crash, no overflow, no leak, whatever the map.
#include "FuzzSupport.h"

#include "engine/assets/TiledMap.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "world/StageMap.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace duskrun;
  fuzz::setUpOnce();
  const auto doc = fuzz::contentDocument(std::string_view(reinterpret_cast<const char*>(bytes), size));
  if (!doc) return 0;
  std::vector<std::string> errors;
  // Beside the real stages, so tile sets named by "source" are looked for there.
  const auto map = parseTiledMap(*doc, (Content::instance().root() / "Stage" / "fuzz.tmj").string(), errors);
  if (!map) return 0;
  Engine engine;
  auto physics = std::make_unique<PhysicsSystem>(SystemConfig{}, PhysicsSettings::fromContent());
  engine.addSystem(physics.get(), PhysicsSystem::kPriority);
  {
    SceneObject* stage = engine.world().createObject("Stage");
    auto* builder = stage->addComponent<StageMap>();
    builder->map = "Stage/fuzz.tmj";
    builder->build(*map);
    for (int step = 0; step < 3; ++step) engine.runFrame(0.02);
    engine.world().destroyScene(engine.world().currentScene());
    engine.runFrame(0.02);
  }
  engine.removeSystem(physics.get());
  return 0;
}
