/*
 * Holds the layer matrix, gravity and debug colours, and fills them from JSON. fromContent finds
 * and loads the document and hands it to fromJson, which starts from defaults and overwrites one
 * member at a time, reporting what it cannot use and carrying on. The layer list has to be read
 * before doNotCollide, whose names are looked up in it. The names reach the engine's layer table
 * only when applyLayerNames is called.
 */
#include "engine/physics/PhysicsSettings.h"

#include "engine/assets/Content.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

#include <cmath>

namespace duskrun {

PhysicsSettings::PhysicsSettings() {
  // Until content says otherwise every layer touches every layer.
  matrix_.fill(~LayerMask{0});
  // Starting from the engine's current table lets doNotCollide name those layers even when the
  // document has no list of its own.
  layerNames = Layers::names();
}

bool PhysicsSettings::layersCollide(int a, int b) const {
  // A layer number outside the table touches nothing, and the check keeps both the array index and
  // the shift in range.
  if (a < 0 || b < 0 || a >= Layers::kMaxLayers || b >= Layers::kMaxLayers) return false;
  // Row a holds one bit per partner layer: for a = 2 and b = 5 this is bit 5 of matrix_[2].
  return (matrix_[a] >> b) & 1u;
}

void PhysicsSettings::setLayersCollide(int a, int b, bool collide) {
  if (a < 0 || b < 0 || a >= Layers::kMaxLayers || b >= Layers::kMaxLayers) return;
  if (collide) {
    // Both rows are written so that the answer is the same for (a, b) and (b, a). With a == b the
    // same bit is simply set twice.
    matrix_[a] |= (1u << b);
    matrix_[b] |= (1u << a);
  } else {
    matrix_[a] &= ~(1u << b);
    matrix_[b] &= ~(1u << a);
  }
}

LayerMask PhysicsSettings::collisionMask(int layer) const {
  return (layer >= 0 && layer < Layers::kMaxLayers) ? matrix_[layer] : 0u;
}

void PhysicsSettings::applyLayerNames() const { Layers::setNames(layerNames); }

namespace {

// The position in the list is the layer number; -1 means the name is not there.
int indexIn(const std::vector<std::string>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

} // namespace

PhysicsSettings PhysicsSettings::fromJson(const nlohmann::json& json, const std::string& file) {
  PhysicsSettings settings;
  Content& content = Content::instance();
  if (!json.is_object()) {
    content.report(file, "(document)", "expected an object; physics keeps its defaults");
    return settings;
  }

  if (auto it = json.find("layers"); it != json.end()) {
    std::vector<std::string> names;
    bool usable = it->is_array() && !it->empty();
    if (!usable) content.report(file, "layers", "expected a non-empty list of names");
    // The loop stops at the first bad entry, so a broken list gives one detailed report and then
    // the general one below.
    for (size_t i = 0; usable && i < it->size(); ++i) {
      const auto& entry = (*it)[i];
      const std::string field = "layers[" + std::to_string(i) + "]";
      if (!entry.is_string() || entry.get<std::string>().empty()) {
        content.report(file, field, "expected a layer name");
        usable = false;
      } else if (indexIn(names, entry.get<std::string>()) >= 0) {
        content.report(file, field, "\"" + entry.get<std::string>() + "\" is listed twice");
        usable = false;
      } else {
        names.push_back(entry.get<std::string>());
      }
    }
    if (usable && names.size() > static_cast<size_t>(Layers::kMaxLayers)) {
      content.report(file, "layers", "more than 32 layers");
      usable = false;
    }
    // Objects saved with layer 0 must stay plain objects whatever the list says.
    if (usable && names.front() != "Default") {
      content.report(file, "layers[0]", "must be \"Default\"");
      usable = false;
    }
    // The list is taken whole or not at all: numbers come from positions, so dropping entry 3
    // would turn layer 4 into layer 3 and shift all after it.
    if (usable)
      settings.layerNames = std::move(names);
    else
      content.report(file, "layers", "the layer list is not used; the engine's defaults stay");
  }

  if (auto it = json.find("gravity"); it != json.end()) {
    // Finiteness is tested after narrowing to float, since a number such as 1e300 is valid JSON
    // but too large for one.
    if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number() &&
        std::isfinite((*it)[0].get<float>()) && std::isfinite((*it)[1].get<float>())) {
      settings.gravity = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    } else {
      content.report(file, "gravity", "expected [x, y]; keeping (0, -9.81)");
    }
  }

  if (auto it = json.find("doNotCollide"); it != json.end()) {
    if (!it->is_array()) {
      content.report(file, "doNotCollide", "expected a list of [layer, layer] pairs");
    } else {
      for (size_t i = 0; i < it->size(); ++i) {
        const auto& pair = (*it)[i];
        const std::string field = "doNotCollide[" + std::to_string(i) + "]";
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
          content.report(file, field, "expected [\"LayerA\", \"LayerB\"]");
          continue;
        }
        // Both names are looked up before either is reported, so a pair with two unknown names
        // gets two reports. The pair is applied only when both are found.
        int a = indexIn(settings.layerNames, pair[0].get<std::string>());
        int b = indexIn(settings.layerNames, pair[1].get<std::string>());
        if (a < 0) content.report(file, field, "no layer \"" + pair[0].get<std::string>() + "\"");
        if (b < 0) content.report(file, field, "no layer \"" + pair[1].get<std::string>() + "\"");
        if (a >= 0 && b >= 0) settings.setLayersCollide(a, b, false);
      }
    }
  }

  if (auto it = json.find("debugColors"); it != json.end()) {
    if (!it->is_object()) {
      content.report(file, "debugColors", "expected an object");
    } else {
      FieldContext context;
      context.file = file;
      context.errors = &content.errorSink();
      FieldContext::Scope scope(context, "debugColors");
      // Maps each accepted key to the member it fills, so the lookup below needs no branch per
      // colour.
      const std::pair<const char*, Color*> colors[] = {
          {"solid", &settings.solidColor}, {"trigger", &settings.triggerColor}, {"chain", &settings.chainColor}};
      for (const auto& [key, member] : it->items()) {
        Color* target = nullptr;
        for (const auto& [name, color] : colors)
          if (key == name) target = color;
        if (!target) {
          content.report(file, "debugColors." + key, "unknown kind (solid, trigger or chain)");
          continue;
        }
        FieldContext::Scope inner(context, key);
        FieldCodec<Color>::read(*target, member, context);
      }
    }
  }

  // Checked last and only reported: a misspelled key does not stop the known ones from being
  // applied.
  for (const auto& [key, value] : json.items())
    if (key != "layers" && key != "gravity" && key != "doNotCollide" && key != "debugColors")
      content.report(file, key, "unknown setting");
  return settings;
}

PhysicsSettings PhysicsSettings::fromContent() {
  Content& content = Content::instance();
  const std::string file = content.fileOf(kResourcePath).string();
  // A missing document is an ordinary case with defaults, so it is settled before loadJson is
  // asked for it.
  if (!content.exists(kResourcePath)) {
    logWarning(file, ": missing; every layer touches every layer, gravity (0, -9.81)");
    return PhysicsSettings();
  }
  auto json = content.loadJson(kResourcePath);
  if (!json) return PhysicsSettings(); // loadJson reported why
  return fromJson(*json, std::string(kResourcePath) + ".json");
}

} // namespace duskrun
