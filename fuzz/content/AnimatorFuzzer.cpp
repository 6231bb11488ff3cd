// Animator controllers as the game loads and plays them: the reader, then an animator
// stepping through states while the input's own bytes set its parameters. What must
// hold: no crash, no overflow, no leak, whatever the controller.
#include "FuzzSupport.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace duskrun;
  fuzz::setUpOnce();
  const auto doc = fuzz::contentDocument(std::string_view(reinterpret_cast<const char*>(bytes), size));
  if (!doc) return 0;
  std::shared_ptr<const AnimatorController> controller = AnimatorController::parse(*doc, "Fuzz.json");
  if (!controller) return 0;
  Engine engine;
  AnimationSystem system;
  engine.addSystem(&system, 300);
  {
    SceneObject* object = engine.world().createObject("Animated");
    auto* animator = object->addComponent<Animator>();
    animator->setController(controller);
    for (size_t frame = 0; frame < 12; ++frame) {
      // Every parameter the controller declares gets a value from the input's bytes.
      const std::uint8_t b = bytes[(frame * 7) % size];
      for (const auto& parameter : controller->parameters) {
        switch (parameter.type) {
        case ParameterType::Float: animator->setFloat(parameter.name, static_cast<float>(b) / 16.0f - 4.0f); break;
        case ParameterType::Int: animator->setInt(parameter.name, static_cast<int>(b % 8) - 2); break;
        case ParameterType::Bool: animator->setBool(parameter.name, (b & 1) != 0); break;
        case ParameterType::Trigger:
          if (b & 2) animator->setTrigger(parameter.name);
          break;
        }
      }
      engine.runFrame(frame % 3 == 0 ? 0.1 : 1.0 / 60.0);
    }
    engine.world().destroyScene(engine.world().currentScene());
  }
  engine.removeSystem(&system);
  return 0;
}
