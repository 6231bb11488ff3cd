/*
 * Parses the stage options into an optional request and holds it for as long as the system lives.
 * The constructor publishes the instance through a file-level pointer, and current() reads the
 * request through it from anywhere.
 */
#include "shell/StageLaunch.h"

#include "engine/core/Log.h"

#include <charconv>

namespace duskrun {
namespace {

// Not an owner: the constructor sets it and the destructor clears it.
StageLaunch* running = nullptr;

// The whole text must be a decimal number in range: "12x", "+5" and an empty text fail. A number
// out of range may still have been written to out, so callers use it only on success.
bool number(const std::string& text, int low, int high, int& out) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, out);
  return error == std::errc() && at == end && out >= low && out <= high;
}

} // namespace

DUSKRUN_SYSTEM(StageLaunch, 5) { return std::make_unique<StageLaunch>(StageLaunch::fromOptions(config)); }

StageLaunch::StageLaunch(std::optional<StageLaunchRequest> request) : request_(std::move(request)) { running = this; }

StageLaunch::~StageLaunch() {
  // Only the instance still published clears the pointer, so an older one going away leaves a
  // newer one in place.
  if (running == this) running = nullptr;
}

const StageLaunchRequest* StageLaunch::current() {
  // Null means either no system or no request. The pointer leads into the system's own member and
  // must not outlive it.
  return (running && running->request_) ? &*running->request_ : nullptr;
}

std::optional<StageLaunchRequest> StageLaunch::fromOptions(const SystemConfig& config) {
  const bool byId = config.options.count("stage") > 0;
  const bool byPath = config.options.count("stage-path") > 0;
  const bool continued = config.options.count("continue") > 0;
  // Hero, difficulty or control type alone do not launch a stage; one of these three options must
  // be present.
  if (!byId && !byPath && !continued) return std::nullopt;
  StageLaunchRequest request;
  request.continued = continued;
  int value = 0;
  if (byId) {
    // The upper bound is what fits the signed 8-bit stageid.
    if (!number(config.option("stage"), 0, 127, value)) {
      logError("--stage: expected a stage id from 0 to 127, got \"", config.option("stage"), "\"");
      return std::nullopt;
    }
    request.stageid = static_cast<std::int8_t>(value);
  }
  request.templatePath = config.option("stage-path");
  const std::string hero = config.option("hero", "0");
  if (!number(hero, 0, 255, value)) {
    logError("--hero: expected a hero id, got \"", hero, "\"");
    return std::nullopt;
  }
  request.characterid = static_cast<std::uint8_t>(value);
  const std::string difficulty = config.option("difficulty", "0");
  // Names match in these two spellings only; other text must be a number, and 2 to 255 pass as
  // well.
  if (difficulty == "Normal" || difficulty == "normal")
    value = 0;
  else if (difficulty == "Hard" || difficulty == "hard")
    value = 1;
  else if (!number(difficulty, 0, 255, value)) {
    logError("--difficulty: expected 0 (Normal), 1 (Hard) or the name, got \"", difficulty, "\"");
    return std::nullopt;
  }
  request.modeid = static_cast<std::uint8_t>(value);
  const std::string control = config.option("control-type", "1");
  if (!number(control, 0, 1, value)) {
    logError("--control-type: expected 0 (touch layout) or 1 (gamepad or keyboard), got \"", control, "\"");
    return std::nullopt;
  }
  request.controltype = static_cast<std::uint8_t>(value);
  return request;
}

} // namespace duskrun
