#pragma once
// Templates: JSON object trees in content/ that are instantiated into scene objects.
//
//   {"type": "Template",
//    "root": {"name": "Hero", "tag": "Player", "layer": "Player", "active": true,
//             "position": [0, 0], "rotation": 0, "scale": [1, 1], "depth": 0,
//             "components": [{"type": "PlayerMotor", "speed": 6, "groundProbe": "Probes/Ground"}],
//             "children": [{"name": "Probes", "children": [...]},
//                          {"template": "Effects/Dust", "name": "Dust", "position": [0, -1],
//                           "overrides": {"SpriteAnimation": {"fps": 20}}}]}}
//
// Fields that point at objects are paths within the template's own tree ("" is its
// root; a path starting with "/" names a root object of the scene). Overrides name
// a component type ("PlayerMotor") or a child path and a type ("Body:SpriteRenderer").
//
// Objects nest at most kMaxObjectDepth levels below the root, templates placed inside
// templates included; deeper children are reported and left out.
#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace duskrun {

class SceneObject;
class World;

inline constexpr int kMaxObjectDepth = 64;

class Template {
public:
  std::string resourcePath;
  nlohmann::json root;
};

struct InstantiateOptions {
  Vec2 position{};
  float rotation = 0.0f;
  // Keep the template's own position instead of `position`.
  bool keepTemplatePosition = false;
  SceneObject* parent = nullptr;
  // World position (default) or position local to the parent.
  bool positionIsLocal = false;
  const nlohmann::json* overrides = nullptr;
  // Where `overrides` come from, for their reports: a file and the place in it
  // ("Stage/1.tmj", "objects.12"). By default the template's file and "overrides".
  std::string overridesFile;
  std::string overridesPlace;
  // Reports go here as well as to the log (tests read them).
  std::vector<std::string>* errors = nullptr;
};

// Builds the template's tree; the created objects' hooks run once it is whole.
// Returns the root, or null when the template is unusable (after reporting why).
SceneObject* instantiate(World& world, const Template& source, const InstantiateOptions& options = {});
// Same, for a bare object node (scene files hold a list of them).
SceneObject* instantiateNode(World& world, const nlohmann::json& node, const std::string& file,
                             const InstantiateOptions& options = {});

} // namespace duskrun
