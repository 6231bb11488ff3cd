#pragma once
// What content decides about physics: the named layers, which layers touch which,
// gravity and the debug view's colours. Read from content/physics/layers.json:
//
//   {"layers": ["Default", "Ground", ...],            index = position, "Default" first
//    "gravity": [0, -9.81],
//    "doNotCollide": [["Player", "Enemy"], ...],     every other pair of layers touches
//    "debugColors": {"solid": "#5fd35f", "trigger": "#f2c94c", "chain": "#56ccf2"}}
//
// Every member is optional; a bad one is reported (file, field, reason) and the rest
// of the file still applies.
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <vector>

namespace duskrun {

class PhysicsSettings {
public:
  static constexpr const char* kResourcePath = "physics/layers";

  PhysicsSettings();

  // Reads a settings document; problems go to Content's error list and the log.
  static PhysicsSettings fromJson(const nlohmann::json& json, const std::string& file);
  // Reads content/physics/layers.json; the defaults when it is missing.
  static PhysicsSettings fromContent();
  // Puts the layer names into the engine's layer table (templates read them).
  void applyLayerNames() const;

  bool layersCollide(int a, int b) const;
  void setLayersCollide(int a, int b, bool collide);
  // The layers that layer `layer` touches.
  LayerMask collisionMask(int layer) const;

  std::vector<std::string> layerNames;
  Vec2 gravity{0.0f, -9.81f};
  Color solidColor{0.37f, 0.83f, 0.37f, 1.0f};
  Color triggerColor{0.95f, 0.79f, 0.30f, 1.0f};
  Color chainColor{0.34f, 0.80f, 0.95f, 1.0f};

private:
  std::array<LayerMask, Layers::kMaxLayers> matrix_{};
};

} // namespace duskrun
