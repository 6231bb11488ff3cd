/*
 * Builds live object trees in a World from JSON nodes, for templates and scene files alike. Both
 * public functions end in instantiateImpl, which lets buildNode create the objects, components and
 * children recursively, places the root, applies the caller's overrides and finally resolves
 * references between objects. A node naming a template goes through buildTemplateInstance, which
 * builds that template and then lays the node's own members and overrides on top. Bad input is
 * reported and skipped piece by piece, so a tree may come back incomplete; null means the root
 * itself could not be built.
 */
#include "engine/assets/Template.h"

#include "engine/assets/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

#include <algorithm>

namespace duskrun {
namespace {

// Bounds templates inside templates, apart from object depth. Nesting starts at 0 and a reference
// is refused at 16, so a template containing itself stops at the seventeenth reference in the
// chain.
constexpr int kMaxNesting = 16;

// State shared by one instantiate call, nested templates and overrides included.
struct Build {
  World& world;
  std::vector<std::string>* errors;
  // Collected while fields are read and run once the tree is complete, because a field may refer
  // to an object that is created later.
  std::vector<std::function<void()>> deferred;
};

// Goes to Content's list, the same place field errors go, so instantiateImpl can pick both up from
// there.
void report([[maybe_unused]] Build& build, const std::string& file, const std::string& field, const std::string& reason) {
  std::string line = file + ": " + field + ": " + reason;
  logError(line);
  Content::instance().errorSink().push_back(line);
}

// The context points into build, so it must not be used after the instantiate call ends.
FieldContext contextFor(Build& build, const std::string& file, SceneObject* root) {
  FieldContext context;
  context.file = file;
  context.errors = &Content::instance().errorSink();
  context.root = root;
  context.deferred = &build.deferred;
  return context;
}

// Leaves out untouched unless j is an array of exactly two numbers.
bool readVec(const nlohmann::json& j, Vec2& out) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>()};
  return true;
}

// Applies the placement and identity members an object node may carry.
void applyObjectMembers(Build& build, SceneObject& object, const nlohmann::json& node, const std::string& file,
                        const std::string& where) {
  // Other keys are passed over without a report: buildNode calls this for nodes with components
  // and children, and buildTemplateInstance for nodes with a template and overrides.
  for (const auto& [key, value] : node.items()) {
    const std::string field = where + key;
    if (key == "name") {
      if (value.is_string()) object.setName(value.get<std::string>());
      else report(build, file, field, "expected a string");
    } else if (key == "tag") {
      if (value.is_string()) object.setTag(value.get<std::string>());
      else report(build, file, field, "expected a string");
    } else if (key == "layer") {
      // A value that is neither a string nor a whole number becomes -1 and is reported by the
      // range test, which also covers numbers from the file.
      int layer = value.is_string() ? Layers::index(value.get<std::string>())
                                    : (value.is_number_integer() ? value.get<int>() : -1);
      if (layer < 0 || layer >= Layers::kMaxLayers) report(build, file, field, "unknown layer " + value.dump());
      else object.setLayer(layer);
    } else if (key == "active") {
      if (value.is_boolean()) object.setActive(value.get<bool>());
      else report(build, file, field, "expected true or false");
    } else if (key == "position") {
      Vec2 p;
      if (readVec(value, p)) object.transform().setLocalPosition(p);
      else report(build, file, field, "expected [x, y]");
    } else if (key == "rotation") {
      if (value.is_number()) object.transform().setLocalRotation(value.get<float>());
      else report(build, file, field, "expected a number of degrees");
    } else if (key == "scale") {
      // A single number scales both axes: "scale": 2 gives {2, 2}.
      Vec2 s;
      if (readVec(value, s)) object.transform().setLocalScale(s);
      else if (value.is_number()) object.transform().setLocalScale({value.get<float>(), value.get<float>()});
      else report(build, file, field, "expected [x, y]");
    } else if (key == "depth") {
      if (value.is_number()) object.transform().setLocalDepth(value.get<float>());
      else report(build, file, field, "expected a number");
    }
  }
}

// place: what the overrides' reports name before each key ("overrides").
void applyOverrides(Build& build, SceneObject& root, const nlohmann::json& overrides, const std::string& file,
                    const std::string& place = "overrides") {
  if (!overrides.is_object()) return report(build, file, place, "expected an object");
  const auto& registry = TypeRegistry::instance();
  for (const auto& [key, fields] : overrides.items()) {
    // "Body/Arm:Mover" splits into the path "Body/Arm" and the type "Mover"; "Mover" alone has an
    // empty path. Splitting at the last colon allows colons in object names.
    const size_t colon = key.rfind(':');
    const std::string childPath = colon == std::string::npos ? std::string() : key.substr(0, colon);
    const std::string typeName = colon == std::string::npos ? key : key.substr(colon + 1);
    const std::string where = place + "." + key;
    SceneObject* target = root.find(childPath);
    if (!target) {
      report(build, file, where, "no object \"" + childPath + "\" in the template");
      continue;
    }
    const TypeInfo* type = registry.find(typeName);
    if (!type) {
      report(build, file, where, "unknown component type \"" + typeName + "\"");
      continue;
    }
    Component* component = nullptr;
    // The first component that is of the type, or derived from it, gets the override; further
    // matches on the same object are left as they are.
    for (const auto& c : target->components()) {
      const TypeInfo* t = registry.typeOf(*c);
      if (t && t->isA(*type)) {
        component = c.get();
        break;
      }
    }
    if (!component) {
      report(build, file, where, "object \"" + target->name() + "\" has no " + typeName);
      continue;
    }
    FieldContext context = contextFor(build, file, &root);
    FieldContext::Scope scope(context, where);
    registry.readFields(*component, fields, context);
  }
}

// Declared ahead because buildNode and buildTemplateInstance call each other.
SceneObject* buildNode(Build& build, const nlohmann::json& node, SceneObject* parent, const std::string& file,
                       const std::string& where, SceneObject* treeRoot, int nesting, int depth);

SceneObject* buildTemplateInstance(Build& build, const nlohmann::json& node, SceneObject* parent, const std::string& file,
                                   const std::string& where, int nesting, int depth) {
  if (!node["template"].is_string()) {
    report(build, file, where + "template", "expected a template path");
    return nullptr;
  }
  const std::string path = node["template"].get<std::string>();
  // Checked before loading, so a template that contains itself ends here instead of recursing
  // without limit.
  if (nesting >= kMaxNesting) {
    report(build, file, where + "template", "templates nest too deep (a template containing itself?)");
    return nullptr;
  }
  auto nested = Content::instance().loadTemplate(path);
  if (!nested) {
    report(build, file, where + "template", "cannot load template \"" + path + "\"");
    return nullptr;
  }
  // Reports from inside now name the template's own file, starting from an empty prefix. The null
  // tree root makes the new object the root for the template's fields, while depth carries on so
  // the object limit covers the whole tree.
  SceneObject* object =
      buildNode(build, nested->root, parent, nested->resourcePath + ".json", "", nullptr, nesting + 1, depth);
  if (!object) return nullptr;
  // Comes after the template's own values so that the node wins: a template at [0, 0] used with
  // "position": [3, 1] ends up at [3, 1].
  applyObjectMembers(build, *object, node, file, where);
  if (node.contains("overrides")) applyOverrides(build, *object, node["overrides"], file);
  return object;
}

SceneObject* buildNode(Build& build, const nlohmann::json& node, SceneObject* parent, const std::string& file,
                       const std::string& where, SceneObject* treeRoot, int nesting, int depth) {
  if (!node.is_object()) {
    report(build, file, where.empty() ? "root" : where, "expected an object node");
    return nullptr;
  }
  // Must come before the check of known members, which does not list "template" or "overrides".
  if (node.contains("template")) return buildTemplateInstance(build, node, parent, file, where, nesting, depth);

  static const std::vector<std::string> known = {"name", "tag", "layer", "active", "position", "rotation",
                                                 "scale", "depth", "components", "children"};
  // An unknown member is reported, but the object is still built from the rest.
  for (const auto& [key, value] : node.items())
    if (std::find(known.begin(), known.end(), key) == known.end())
      report(build, file, where + key, "unknown member of an object node");

  // A name that is no string is reported with the other members below.
  const auto name = node.find("name");
  SceneObject* object =
      build.world.createObject(name != node.end() && name->is_string() ? name->get<std::string>() : "Object", parent);
  // The first object of a file's tree becomes the root that its descendants' field contexts
  // receive.
  if (!treeRoot) treeRoot = object;
  applyObjectMembers(build, *object, node, file, where);

  if (node.contains("components")) {
    const auto& list = node["components"];
    if (!list.is_array()) report(build, file, where + "components", "expected a list");
    // The condition repeats the array test so that a value of another kind is reported once and
    // then skipped.
    for (size_t i = 0; list.is_array() && i < list.size(); ++i) {
      const auto& entry = list[i];
      const std::string at = where + "components[" + std::to_string(i) + "]";
      if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
        report(build, file, at, "a component needs a \"type\"");
        continue;
      }
      const std::string typeName = entry["type"].get<std::string>();
      const TypeInfo* type = TypeRegistry::instance().find(typeName);
      if (!type || type->kind != TypeKind::Component) {
        report(build, file, at + ".type", "unknown component type \"" + typeName + "\"");
        continue;
      }
      Component* component = object->addComponent(typeName);
      if (!component) continue;
      FieldContext context = contextFor(build, file, treeRoot);
      FieldContext::Scope scope(context, at + "(" + typeName + ")");
      // "type" and "enabled" are named here because this function deals with them itself.
      TypeRegistry::instance().readFields(*component, entry, context, {"type", "enabled"});
      // Applied after the fields, so the component already has its values when it is switched on
      // or off.
      if (entry.contains("enabled")) {
        if (entry["enabled"].is_boolean()) component->setEnabled(entry["enabled"].get<bool>());
        else report(build, file, at + ".enabled", "expected true or false");
      }
    }
  }
  if (node.contains("children")) {
    const auto& list = node["children"];
    // The depth limit bounds this recursion. An object at the limit is kept and only its children
    // are dropped; an empty list there is no error.
    if (!list.is_array()) {
      report(build, file, where + "children", "expected a list");
    } else if (!list.empty() && depth >= kMaxObjectDepth) {
      report(build, file, where + "children",
             "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels; these children are left out");
    } else {
      // The prefix grows with each level, so a report can read "children[0].children[1].scale".
      // Children share the tree root and the template nesting, while depth goes up by one.
      for (size_t i = 0; i < list.size(); ++i)
        buildNode(build, list[i], object, file, where + "children[" + std::to_string(i) + "].", treeRoot, nesting,
                  depth + 1);
    }
  }
  return object;
}

SceneObject* instantiateImpl(World& world, const nlohmann::json& node, const std::string& file,
                             const InstantiateOptions& options) {
  Build build{world, options.errors, {}};
  // Marks where this call's errors start in Content's shared list.
  const size_t errorsBefore = Content::instance().errors().size();
  SceneObject* root = nullptr;
  {
    // The inner block closes this scope before the errors are copied, so anything reported while
    // it closes is included.
    World::BuildScope scope(world);
    root = buildNode(build, node, options.parent, file, "", nullptr, 0, 0);
    if (root) {
      if (!options.keepTemplatePosition) {
        // Without a parent, local and world position are the same. With one, the position is taken
        // as world space unless positionIsLocal is set.
        if (options.positionIsLocal || !options.parent) root->transform().setLocalPosition(options.position);
        else root->transform().setPosition(options.position);
        // 0 means no rotation was asked for and keeps the template's own, so it cannot be used to
        // reset one. The value is local even when the position is in world space.
        if (options.rotation != 0.0f) root->transform().setLocalRotation(options.rotation);
      }
      // Applied after the tree's own values so that they win. File and place can be given
      // separately so that reports point to where the overrides were written.
      if (options.overrides)
        applyOverrides(build, *root, *options.overrides, options.overridesFile.empty() ? file : options.overridesFile,
                       options.overridesPlace.empty() ? "overrides" : options.overridesPlace);
      // References are resolved on the whole tree, overrides included, before any hook runs.
      for (auto& resolve : build.deferred) resolve();
    }
  }
  // With 3 errors before the call and 5 now, the entries at 3 and 4 are copied. The min keeps the
  // start within the list if it became shorter meanwhile.
  if (options.errors) {
    const auto& all = Content::instance().errors();
    options.errors->insert(options.errors->end(), all.begin() + static_cast<long>(std::min(errorsBefore, all.size())), all.end());
  }
  return root;
}

} // namespace

// The template is only read, so one cached template can serve many instances.
SceneObject* instantiate(World& world, const Template& source, const InstantiateOptions& options) {
  return instantiateImpl(world, source.root, source.resourcePath + ".json", options);
}

// For nodes that are not a loaded template, such as a scene's root objects; file is used just to
// name the source in reports.
SceneObject* instantiateNode(World& world, const nlohmann::json& node, const std::string& file,
                             const InstantiateOptions& options) {
  return instantiateImpl(world, node, file, options);
}

} // namespace duskrun
