#pragma once
// Base of every behaviour attached to a scene object. The engine calls the hooks
// below in the frame order written down in Engine.cpp. A component's hooks run only
// while it is enabled and its object is active in the hierarchy.
#include "engine/core/Handle.h"
#include "engine/core/Reflected.h"
#include "engine/core/Sequence.h"
#include "engine/core/TypeRegistry.h"

#include <memory>
#include <string>
#include <string_view>

namespace duskrun {

class SceneObject;
class Transform;
class Collider;
struct Collision;

class Component : public Reflected {
public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  ~Component() override;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool isDestroyed() const { return destroyRequested_; }

  template <typename T> T* getComponent() const;

  // --- lifecycle hooks -------------------------------------------------------------
  // Once, when the object first becomes active in the hierarchy (after a template's
  // fields and references are all set).
  virtual void onCreated() {}
  // Every time it becomes enabled and active.
  virtual void onActivated() {}
  // Once, before the first per-frame or per-step hook.
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onFixedUpdate() {}
  virtual void onLateUpdate() {}
  // Every time it stops being enabled and active; its sequences and scheduled calls
  // are stopped right after.
  virtual void onDeactivated() {}
  // Once, when destroyed, if onCreated ran.
  virtual void onDestroyed() {}
  virtual void onBecameVisible() {}
  virtual void onBecameInvisible() {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onContactEnter(const Collision&) {}
  virtual void onContactExit(const Collision&) {}

  // --- timed sequences ---------------------------------------------------------------
  // Starts a sequence owned by this component; it runs at once up to its first wait.
  // Starting one on an inactive component logs and does nothing (returns 0).
  SequenceId startSequence(Sequence sequence);
  void stopSequence(SequenceId id);
  void stopAllSequences();
  bool isRunning(SequenceId id) const;

  // --- calls scheduled by name (through the type's named operations) -------------
  void schedule(std::string_view operation, float delaySeconds);
  void scheduleRepeating(std::string_view operation, float delaySeconds, float intervalSeconds);
  void cancelScheduled(std::string_view operation);
  void cancelAllScheduled();
  bool isScheduled(std::string_view operation) const;

  // Calls one of this component's named operations (what animation events do).
  bool call(std::string_view operation, const OpArg& arg = {});

  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }
  Handle<Component> handle() { return Handle<Component>(life_, this); }
  template <typename T> Handle<T> handleAs() { return Handle<T>(life_, dynamic_cast<T*>(this)); }

private:
  friend class SceneObject;
  friend class World;

  SceneObject* object_ = nullptr;
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool activeState_ = false; // onActivated delivered and onDeactivated not yet
  bool destroyRequested_ = false;
  bool startQueued_ = false;
  bool building_ = false; // part of a template still being built: hooks wait
  bool dying_ = false;
  int sequenceCount_ = 0;
};

} // namespace duskrun
