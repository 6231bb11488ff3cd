#pragma once
// A node of a scene: name, tag, layer, active flag, transform and components.
// Objects are owned by the World and destroyed at the end of the frame.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace duskrun {

class World;

class SceneObject {
public:
  SceneObject(World& world, std::string name, int sceneId);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  World& world() const { return world_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);
  // Which loaded scene owns it; 0 is the one that survives scene changes.
  int sceneId() const { return sceneId_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  SceneObject* parent() const;
  void setParent(SceneObject* parent, bool worldPositionStays = true);

  // A child by path of names below this object ("Body/Sword"); "" or "." is itself.
  SceneObject* find(std::string_view path) const;
  // Names from the root down, joined by '/'.
  std::string path() const;

  template <typename T, typename... Args> T* addComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    attach(std::move(component));
    return raw;
  }
  // By registered type name, as templates do; null (and a log line) if unknown.
  Component* addComponent(std::string_view typeName);

  template <typename T> T* getComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T> std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object first; inactive objects only when asked.
  template <typename T> T* getComponentInChildren(bool includeInactive = false) const;
  template <typename T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <typename T> T* getComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls the named operation on every component of this object that has one (the
  // way animation events reach their object). Returns how many were called; any
  // receiver may answer, and none answering is no fault.
  int sendMessage(std::string_view operation, const OpArg& arg = {});
  // The same, for a call this object must answer: when none of its components has
  // the operation, that is logged, once per object and operation. Whether one answered.
  bool sendRequired(std::string_view operation, const OpArg& arg = {});

  // Marks this root object (it is moved to the root if it has a parent) to survive
  // scene changes.
  void markPersistent();
  bool isDestroyed() const { return destroyRequested_; }

  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }
  Handle<SceneObject> handle() { return Handle<SceneObject>(life_, this); }

private:
  friend class World;
  friend class Component;
  void attach(std::unique_ptr<Component> component);
  void collect(std::vector<SceneObject*>& out, bool includeInactive) const;

  World& world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  int sceneId_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyRequested_ = false;
  bool dying_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  // Required operations that found no receiver here, each logged once.
  std::vector<std::string> unanswered_;
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

template <typename T> T* Component::getComponent() const { return object_->getComponent<T>(); }

template <typename T> T* SceneObject::getComponentInChildren(bool includeInactive) const {
  std::vector<SceneObject*> nodes;
  collect(nodes, includeInactive);
  for (SceneObject* node : nodes)
    if (T* found = node->getComponent<T>()) return found;
  return nullptr;
}

template <typename T> std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<SceneObject*> nodes;
  collect(nodes, includeInactive);
  std::vector<T*> out;
  for (SceneObject* node : nodes)
    for (T* found : node->getComponents<T>()) out.push_back(found);
  return out;
}

template <typename T> T* SceneObject::getComponentInParent() const {
  for (const SceneObject* node = this; node; node = node->parent())
    if (T* found = node->getComponent<T>()) return found;
  return nullptr;
}

} // namespace duskrun

#include "engine/core/HandleCodec.h"
