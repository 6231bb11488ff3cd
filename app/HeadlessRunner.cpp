/*
 * Plays a set number of frames without a window. The input script is loaded and the first scene
 * started before the loop; each frame then takes its scripted input before the engine steps. Dumps
 * gather in memory and are written as one JSON file after the loop.
 */
#include "app/GameHost.h"

#include "engine/core/InputScript.h"
#include "engine/core/Log.h"
#include "engine/platform/FileIO.h"

#include <algorithm>

namespace duskrun {

// Plays the scene frame by frame with a fixed frame time, as fast as the machine
// goes: the same seed and the same script always give the same frames.
int runHeadless(const AppOptions& options) {
  GameHost host(options, true);
  InputScript script;
  if (!options.inputScript.empty()) {
    std::vector<std::string> errors;
    if (!script.load(options.inputScript, errors)) {
      for (const auto& e : errors) logError(e);
      return 1;
    }
  }
  if (!host.start()) return 1;
  Engine& engine = host.engine();
  ScriptedInputSink* sink = ScriptedInputSink::current();
  if (!options.inputScript.empty() && !sink) logWarning("no input module to play the input script");
  if (sink) {
    std::vector<std::string> errors;
    // Checked before frame 1, so an event the sink refuses ends the run with 1 instead of
    // surfacing part way through.
    if (!script.check([&](const ScriptedInput& event) { return sink->refusal(event); }, errors)) {
      for (const auto& e : errors) logError(e);
      return 1;
    }
  }

  nlohmann::json dumps = nlohmann::json::array();
  const double frameTime = 1.0 / engine.targetFrameRate();
  for (long long frame = 1; frame <= options.frames; ++frame) {
    if (sink) sink->apply(script.at(frame));
    engine.runFrame(frameTime);
    if (options.dump && std::find(options.dump->frames.begin(), options.dump->frames.end(), frame) != options.dump->frames.end())
      dumps.push_back(engine.dump());
    // Tested after the dump, so the quitting frame is still recorded and the dumps gathered so far
    // are written.
    if (engine.quitRequested()) break;
  }
  if (options.dump) {
    nlohmann::json out;
    out["seed"] = options.seed;
    out["frames"] = std::move(dumps);
    if (!writeFileAtomic(options.dump->file, out.dump(1) + "\n")) return 1;
  }
  return 0;
}

} // namespace duskrun
