/*
 * Implements the scene node: hierarchy access through its Transform, component ownership, and
 * named operations dispatched through the type registry. Both ways of adding a component end in
 * attach(), which stores it and then tells the World. The World is also told when the active flag
 * changes; the resulting activeInHierarchy_ is not written here.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>

namespace duskrun {

SceneObject::SceneObject(World& world, std::string name, int sceneId)
    : world_(world), name_(std::move(name)), sceneId_(sceneId), transform_(*this) {}

// Handles share this token, so it outlives the object and tells them it is gone.
SceneObject::~SceneObject() { life_->alive = false; }

// An index outside 0 to 31 falls back to layer 0, as masks have only 32 bits.
void SceneObject::setLayer(int layer) { layer_ = (layer >= 0 && layer < 32) ? layer : 0; }

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_.hierarchyActivationChanged(*this);
}

SceneObject* SceneObject::parent() const {
  Transform* p = transform_.parent();
  return p ? &p->object() : nullptr;
}

void SceneObject::setParent(SceneObject* parent, bool worldPositionStays) {
  transform_.setParent(parent ? &parent->transform() : nullptr, worldPositionStays);
}

// Walks one path segment at a time: "Body//Sword" steps to Body, skips the empty part, then steps
// to Sword. ".." climbs to the parent, and fails at the root.
SceneObject* SceneObject::find(std::string_view path) const {
  const SceneObject* node = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    const SceneObject* next = nullptr;
    if (part == "..") {
      next = node->parent();
    } else {
      for (Transform* c : node->transform_.children())
        if (c->object().name() == part) {
          next = &c->object();
          // The first child with the name is taken for good: if two are called "Body", the second
          // is never searched.
          break;
        }
    }
    if (!next) return nullptr;
    node = next;
  }
  return const_cast<SceneObject*>(node);
}

std::string SceneObject::path() const {
  std::string out = name_;
  for (const SceneObject* p = parent(); p; p = p->parent()) out = p->name() + "/" + out;
  return out;
}

Component* SceneObject::addComponent(std::string_view typeName) {
  const TypeInfo* type = TypeRegistry::instance().find(typeName);
  if (!type || type->kind != TypeKind::Component || !type->create) {
    logError("\"", name_, "\": no component type \"", typeName, "\"");
    return nullptr;
  }
  std::unique_ptr<Reflected> made = type->create();
  auto* component = dynamic_cast<Component*>(made.get());
  if (!component) return nullptr;
  // Ownership is given up only after the cast succeeds; until then a mismatched object is still
  // freed by made.
  made.release();
  attach(std::unique_ptr<Component>(component));
  return component;
}

void SceneObject::attach(std::unique_ptr<Component> component) {
  // The owner is set and the component stored before the World hears of it, so it can already be
  // found through getComponent() at that point.
  component->object_ = this;
  Component& raw = *component;
  components_.push_back(std::move(component));
  world_.attached(raw);
}

int SceneObject::sendMessage(std::string_view operation, const OpArg& arg) {
  int called = 0;
  auto& registry = TypeRegistry::instance();
  // Index loop: an operation may add components to this object.
  for (size_t i = 0; i < components_.size(); ++i) {
    // The reference survives growth of the vector, which moves the owning pointers but not the
    // components.
    Component& c = *components_[i];
    if (!registry.hasOperation(c, operation)) continue;
    if (registry.call(c, operation, arg)) ++called;
  }
  return called;
}

bool SceneObject::sendRequired(std::string_view operation, const OpArg& arg) {
  auto& registry = TypeRegistry::instance();
  bool receiver = false;
  for (const auto& c : components_) receiver = receiver || registry.hasOperation(*c, operation);
  if (!receiver) {
    // The list is per object, so a message repeated each frame logs once here, yet another object
    // missing the same operation still logs its own line.
    if (std::find(unanswered_.begin(), unanswered_.end(), operation) == unanswered_.end()) {
      unanswered_.emplace_back(operation);
      logWarning("\"", path(), "\" has no component with the operation \"", operation, "\" it was sent");
    }
    return false;
  }
  // Can still be false with a receiver present, when no call to it succeeds.
  return sendMessage(operation, arg) > 0;
}

void SceneObject::markPersistent() {
  if (parent()) setParent(nullptr, true);
  std::vector<SceneObject*> subtree;
  // Inactive descendants are included, so none keeps the id of a scene about to be destroyed.
  collect(subtree, true);
  for (SceneObject* o : subtree) o->sceneId_ = World::kPersistentScene;
}

void SceneObject::collect(std::vector<SceneObject*>& out, bool includeInactive) const {
  // An inactive node ends the walk for its whole subtree. Otherwise parents come before their
  // children, in child order.
  if (!includeInactive && !activeInHierarchy_) return;
  out.push_back(const_cast<SceneObject*>(this));
  for (Transform* c : transform_.children()) c->object().collect(out, includeInactive);
}

} // namespace duskrun
