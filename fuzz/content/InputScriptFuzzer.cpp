// Input scripts as the headless runner plays them: the reader, the check of every
// action and device name against the game's input documents, then the events fed to
// the input system over the frames they name. What must hold: no crash, no overflow,
// no leak, whatever the script.
#include "FuzzSupport.h"

#include "engine/core/Engine.h"
#include "engine/core/InputScript.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace duskrun;
  fuzz::setUpOnce();
  Content::instance().clearErrors();
  InputScript script;
  std::vector<std::string> errors;
  if (!script.parse(std::string(reinterpret_cast<const char*>(bytes), size), "fuzz.json", errors)) return 0;
  Engine engine;
  SystemConfig config;
  config.headless = true;
  InputSystem input(config);
  engine.addSystem(&input, 100);
  {
    // The actions the game plays, live, so presses reach them.
    auto actions = InputActionAsset::load("Input/PlayerInput");
    if (actions) actions->enable();
    script.check([&](const ScriptedInput& event) { return input.refusal(event); }, errors);
    const long long last = std::min<long long>(script.lastFrame(), 120);
    for (long long frame = 1; frame <= last; ++frame) {
      input.apply(script.at(frame));
      engine.runFrame(1.0 / 90.0);
    }
  }
  engine.removeSystem(&input);
  return 0;
}
