/*
 * Turns the settings document into an InputSettings that already holds usable defaults, and
 * applies the stick deadzone those settings describe. The loader begins with a default object and
 * overwrites a field only once its value has passed the checks, so a bad entry costs that entry
 * and not the whole document. Problems go to the content report and, when the caller passes a
 * list, into that list as well. A document that cannot be read or is not an object gives back the
 * defaults.
 */
#include "engine/input/InputSettings.h"

#include "engine/assets/Content.h"
#include "engine/input/InputBinding.h"

namespace duskrun {

InputSettings InputSettings::load(const std::string& resourcePath, std::vector<std::string>* errors) {
  InputSettings s;
  auto& content = Content::instance();
  auto doc = content.loadJson(resourcePath);
  const std::string file = resourcePath + ".json";
  // The content report takes file, field and reason separately; the optional list gets them joined
  // in one line. Callers that pass no list still have the problem reported.
  auto report = [&](const std::string& field, const std::string& reason) {
    content.report(file, field, reason);
    if (errors) errors->push_back(file + ": " + field + ": " + reason);
  };
  if (!doc) {
    if (errors) errors->push_back(file + ": cannot be read; defaults used");
    return s;
  }
  if (!doc->is_object()) {
    report("(document)", "expected an object; defaults used");
    return s;
  }
  // A missing key is not a problem and leaves the default silently. Both bounds are accepted, so a
  // pressPoint of exactly 0.01 or 1 is kept, while 1.5 is reported and 0.5 stays.
  auto number = [&](const char* key, float& out, float lo, float hi) {
    if (!doc->contains(key)) return;
    const auto& v = (*doc)[key];
    if (!v.is_number() || v.get<float>() < lo || v.get<float>() > hi)
      return report(key, "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    out = v.get<float>();
  };
  number("stickDeadzoneMin", s.stickDeadzoneMin, 0.0f, 1.0f);
  number("stickDeadzoneMax", s.stickDeadzoneMax, 0.0f, 1.0f);
  // Each value can be in range and the pair still be unusable: a document with only
  // stickDeadzoneMin 0.95 meets the default maximum 0.925. Both go back to 0.125 and 0.925
  // together, which also keeps the divisor in applyStickDeadzone above zero.
  if (s.stickDeadzoneMax <= s.stickDeadzoneMin) {
    report("stickDeadzoneMax", "must be above stickDeadzoneMin; defaults used");
    s.stickDeadzoneMin = InputSettings{}.stickDeadzoneMin;
    s.stickDeadzoneMax = InputSettings{}.stickDeadzoneMax;
  }
  number("pressPoint", s.pressPoint, 0.01f, 1.0f);
  number("navigationRepeatDelay", s.navigationRepeatDelay, 0.0f, 10.0f);
  number("navigationRepeatRate", s.navigationRepeatRate, 0.01f, 10.0f);
  if (doc->contains("mouseAsFinger")) {
    if ((*doc)["mouseAsFinger"].is_boolean()) s.mouseAsFinger = (*doc)["mouseAsFinger"].get<bool>();
    else report("mouseAsFinger", "expected true or false");
  }
  if (doc->contains("referenceResolution")) {
    const auto& r = (*doc)["referenceResolution"];
    if (r.is_array() && r.size() == 2 && r[0].is_number() && r[1].is_number() && r[0].get<float>() > 0 &&
        r[1].get<float>() > 0)
      s.referenceResolution = {r[0].get<float>(), r[1].get<float>()};
    else report("referenceResolution", "expected [width, height] above zero");
  }
  number("rebindTimeout", s.rebindTimeout, 0.5f, 60.0f);
  number("rebindStickThreshold", s.rebindStickThreshold, 0.05f, 1.0f);
  // The list is collected aside and moved over the old one only when every entry parses, so one
  // bad path keeps the whole default list. An empty list is valid and replaces the default with
  // nothing.
  auto paths = [&](const nlohmann::json& list, const std::string& field, std::vector<std::string>& out) {
    std::vector<std::string> read;
    InputControlPath control;
    if (!list.is_array()) return report(field, "expected a list of control paths");
    for (const auto& p : list) {
      if (!p.is_string() || !InputControlPath::parse(p.get<std::string>(), control))
        return report(field, "expected control paths like \"<Keyboard>/escape\"; defaults used");
      read.push_back(p.get<std::string>());
    }
    out = std::move(read);
  };
  if (doc->contains("rebindCancel")) paths((*doc)["rebindCancel"], "rebindCancel", s.rebindCancel);
  if (doc->contains("rebindRefused")) paths((*doc)["rebindRefused"], "rebindRefused", s.rebindRefused);
  if (doc->contains("rebindConflictsWith")) {
    const auto& with = (*doc)["rebindConflictsWith"];
    if (!with.is_object()) {
      report("rebindConflictsWith", "expected an object of map name: [\"Map/Action\", ...]");
    } else {
      for (const auto& [map, actions] : with.items()) {
        const std::string field = "rebindConflictsWith." + map;
        if (!actions.is_array()) {
          report(field, "expected a list of action names");
          continue;
        }
        // Unlike the path lists, a bad name here is reported and dropped while the good ones of
        // the same map are kept.
        std::vector<std::string> names;
        for (const auto& a : actions) {
          if (a.is_string() && a.get<std::string>().find('/') != std::string::npos) names.push_back(a.get<std::string>());
          else report(field, "expected names like \"UI/PauseGame\"");
        }
        s.rebindConflictsWith[map] = std::move(names);
      }
    }
  }
  if (doc->contains("controllerMappings")) {
    if ((*doc)["controllerMappings"].is_string()) s.controllerMappings = (*doc)["controllerMappings"].get<std::string>();
    else report("controllerMappings", "expected a resource path");
  }
  return s;
}

// Works on the length, so the direction is kept. With the defaults a stick at (0.525, 0) gives
// (0.525 - 0.125) / 0.8 = 0.5 and returns (0.5, 0).
Vec2 InputSettings::applyStickDeadzone(Vec2 stick) const {
  const float length = stick.length();
  // The zero test matters when the minimum is 0: a stick at rest would otherwise be divided by its
  // own zero length below.
  if (length < stickDeadzoneMin || length <= 0.0f) return {};
  const float scaled = clamp01((length - stickDeadzoneMin) / (stickDeadzoneMax - stickDeadzoneMin));
  return stick * (scaled / length);
}

} // namespace duskrun
