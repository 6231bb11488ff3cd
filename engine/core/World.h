#pragma once
// Owns every scene object and component of the running application, the timed
// sequences and the scheduled calls, and carries out the lifecycle: creation,
// activation, first frame, deferred destruction.
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"

#include <memory>
#include <string>
#include <vector>

namespace duskrun {

class Engine;

class World {
public:
  // Scene id 0 holds the objects marked to survive scene changes.
  static constexpr int kPersistentScene = 0;

  explicit World(Engine& engine);
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  Engine& engine() const { return engine_; }

  // A new active object at the root (or under `parent`), in the current scene.
  SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
  // Deferred to the end of the frame; the object and its children keep running until then.
  void destroy(SceneObject* object);
  void destroy(Component* component);
  // What the end of the frame does: runs the hooks of everything marked and frees it.
  void flushDestroyed();
  // Destroys at once every object of the scene (scene unload); persistent ones stay.
  void destroyScene(int sceneId);

  int currentScene() const { return currentScene_; }
  void setCurrentScene(int sceneId) { currentScene_ = sceneId; }

  // Hooks that would run while a template is being built wait until it is whole,
  // so onCreated sees every field and reference set.
  class BuildScope {
  public:
    explicit BuildScope(World& world);
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

  private:
    World& world_;
  };

  const std::vector<SceneObject*>& roots() const { return roots_; }
  std::vector<SceneObject*> allObjects() const;
  // The first active object with this name anywhere, or with this tag.
  SceneObject* findObject(std::string_view name) const;
  SceneObject* findWithTag(std::string_view tag) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  size_t objectCount() const { return objects_.size(); }
  size_t componentCount() const { return components_.size(); }

  // --- driven by the engine's frame ---------------------------------------------------
  void runStarts();
  void runFixedUpdate();
  void runUpdate();
  void runLateUpdate();
  void resumeSequences(WaitKind kind);
  void runScheduled();

  // --- used by SceneObject and Component ---------------------------------------------
  void attached(Component& component);
  void hierarchyActivationChanged(SceneObject& object);
  void componentEnabledChanged(Component& component);
  void rootsChanged(SceneObject& object, bool isRoot);
  SequenceId startSequence(Component& owner, Sequence sequence);
  void stopSequence(Component& owner, SequenceId id);
  void stopAllSequences(Component& owner);
  bool isRunning(SequenceId id) const;
  void schedule(Component& owner, std::string_view operation, float delay, float interval);
  void cancelScheduled(Component& owner, std::string_view operation);
  bool isScheduled(const Component& owner, std::string_view operation) const;
  size_t runningSequenceCount() const;
  // A suspended sequence joins the queue of what it waits for.
  void enqueue(SequenceTask& task);

private:
  struct Scheduled {
    Component* owner;
    std::string operation;
    double due;
    float interval; // <= 0: once
    bool cancelled;
  };

  void refreshActivation(SceneObject& object, bool parentActive);
  void deliverActivation(Component& component);
  void stopOwned(Component& component);
  void destroyNow(SceneObject& object);
  void destroyComponentNow(Component& component);
  void resume(SequenceTask& task);
  void finishStopped(SequenceTask& task);
  void sweepTasks();

  Engine& engine_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> roots_;
  std::vector<Component*> components_;
  std::vector<Component*> pendingStart_;
  std::vector<SceneObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<std::unique_ptr<SequenceTask>> tasks_;
  std::vector<std::unique_ptr<SequenceTask>> spareTasks_;
  std::vector<Component*> startBatch_;
  // Per wait kind, in the order the sequences suspended; a phase only looks at its own.
  static constexpr int kWaitKinds = 6;
  std::vector<SequenceTask*> waiting_[kWaitKinds];
  std::vector<SequenceTask*> batch_;
  std::vector<Scheduled> scheduled_;
  std::vector<Component*> buildPending_;
  int buildDepth_ = 0;
  int currentScene_ = 1;
  std::uint64_t lastSequenceId_ = 0;
  bool tasksDirty_ = false;
};

} // namespace duskrun
