/*
 * Creates, activates, starts and frees scene objects and their components, and runs the coroutine
 * sequences and delayed calls that components own. A component enters through attached, gets
 * onCreated and onActivated from deliverActivation, waits in pendingStart_ for runStarts, and only
 * then takes part in the update passes. Tasks are owned by tasks_ while raw pointers to them sit
 * in the waiting_ queues, so a finished task keeps its place until sweepTasks clears both. The
 * public destroy calls only queue; flushDestroyed later runs the hooks, drops the raw pointers and
 * frees the memory.
 */
#include "engine/core/World.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace duskrun {

World::World(Engine& engine) : engine_(engine) {}

World::~World() {
  // Tear down like a scene unload so every onDestroyed runs and no sequence outlives its owner.
  for (auto& task : tasks_)
    if (!task->done && task->root) {
      task->root.destroy();
      // Marked done so that the stopAllSequences calls made by destroyNow below skip this task and
      // its frame is not destroyed twice.
      task->done = true;
    }
  // destroyNow erases from roots_, so the loop walks a copy.
  std::vector<SceneObject*> rootsCopy = roots_;
  for (SceneObject* r : rootsCopy) destroyNow(*r);
}

SceneObject* World::createObject(std::string name, SceneObject* parent) {
  // A child follows its parent's scene even when another scene is current.
  int scene = parent ? parent->sceneId() : currentScene_;
  auto object = std::make_unique<SceneObject>(*this, std::move(name), scene);
  SceneObject* raw = object.get();
  objects_.push_back(std::move(object));
  if (parent) {
    raw->transform().setParent(&parent->transform(), false);
  } else {
    roots_.push_back(raw);
    refreshActivation(*raw, true);
  }
  return raw;
}

// Membership is checked in both directions, so a repeated call neither lists a root twice nor
// erases end().
void World::rootsChanged(SceneObject& object, bool isRoot) {
  auto it = std::find(roots_.begin(), roots_.end(), &object);
  if (isRoot && it == roots_.end()) roots_.push_back(&object);
  if (!isRoot && it != roots_.end()) roots_.erase(it);
}

std::vector<SceneObject*> World::allObjects() const {
  std::vector<SceneObject*> out;
  out.reserve(objects_.size());
  for (const auto& o : objects_) out.push_back(o.get());
  return out;
}

SceneObject* World::findObject(std::string_view name) const {
  // Scans in creation order. An object queued by destroy still matches until its destruction
  // begins to mark it dying_.
  for (const auto& o : objects_)
    if (o->activeInHierarchy() && !o->dying_ && o->name() == name) return o.get();
  return nullptr;
}

SceneObject* World::findWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o->activeInHierarchy() && !o->dying_ && o->tag() == tag) return o.get();
  return nullptr;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (o->activeInHierarchy() && !o->dying_ && o->tag() == tag) out.push_back(o.get());
  return out;
}

// --- activation ----------------------------------------------------------------------

void World::attached(Component& component) {
  components_.push_back(&component);
  // Inside a BuildScope the component is listed at once but gets no hooks; building_ makes
  // refreshActivation and componentEnabledChanged pass over it until the scope ends.
  if (buildDepth_ > 0) {
    component.building_ = true;
    buildPending_.push_back(&component);
    return;
  }
  deliverActivation(component);
}

void World::deliverActivation(Component& c) {
  SceneObject& object = *c.object_;
  if (!object.activeInHierarchy() || c.dying_) return;
  // onCreated waits for the first time the object is active, and runs even if the component itself
  // is disabled. The flag is set before the hook so that a nested activation cannot run it again.
  if (!c.created_) {
    c.created_ = true;
    c.onCreated();
    // onCreated may have switched the object off, in which case onActivated must wait for the next
    // activation.
    if (!object.activeInHierarchy() || c.dying_) return;
  }
  if (c.enabled_ && !c.activeState_) {
    c.activeState_ = true;
    c.onActivated();
    // onActivated may have disabled the component again, hence the second look at activeState_.
    // startQueued_ keeps a component switched off and on before runStarts from being queued twice.
    if (!c.started_ && !c.startQueued_ && c.activeState_) {
      c.startQueued_ = true;
      pendingStart_.push_back(&c);
    }
  }
}

void World::stopOwned(Component& c) {
  stopAllSequences(c);
  // The empty name matches every operation of this owner.
  cancelScheduled(c, {});
}

void World::hierarchyActivationChanged(SceneObject& object) {
  SceneObject* parent = object.parent();
  refreshActivation(object, parent ? parent->activeInHierarchy() : true);
}

// Pushes an activation change down the tree. An object whose effective state stays the same ends
// the walk there, so a child with activeSelf_ off is untouched when its parent is switched on.
void World::refreshActivation(SceneObject& object, bool parentActive) {
  bool nowActive = parentActive && object.activeSelf_;
  if (nowActive == object.activeInHierarchy_) return;
  // Stored before any hook runs, so hooks see the new state and the checks below can tell when a
  // nested call has reversed it.
  object.activeInHierarchy_ = nowActive;
  // Index loop: a hook may add components to the object.
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.building_) continue;
    if (object.activeInHierarchy_ != nowActive) return; // a hook flipped it back; that call handled the rest
    if (nowActive) {
      deliverActivation(c);
    } else if (c.activeState_) {
      c.activeState_ = false;
      c.onDeactivated();
      stopOwned(c);
    }
  }
  // The hook of the last component may also have flipped the state, which the check inside the
  // loop would not see.
  if (object.activeInHierarchy_ != nowActive) return;
  // The children as they were, since a hook may reparent them; on the stack for the few
  // children a pooled object has, so switching one on or off allocates nothing.
  const std::vector<Transform*>& live = object.transform().children();
  constexpr size_t kOnStack = 8;
  Transform* few[kOnStack];
  std::vector<Transform*> many;
  Transform** children = few;
  const size_t count = live.size();
  // Eight children still fit in the array; a ninth makes the list go to the heap vector.
  if (count <= kOnStack) std::copy(live.begin(), live.end(), few);
  else children = (many = live).data();
  for (size_t i = 0; i < count; ++i) refreshActivation(children[i]->object(), nowActive);
}

// Expects enabled_ to hold the new value already. Testing activeState_ keeps onDeactivated paired
// with an earlier onActivated.
void World::componentEnabledChanged(Component& c) {
  if (c.building_) return;
  if (c.enabled_) {
    deliverActivation(c);
  } else if (c.activeState_) {
    c.activeState_ = false;
    c.onDeactivated();
    stopOwned(c);
  }
}

World::BuildScope::BuildScope(World& world) : world_(world) { ++world_.buildDepth_; }

World::BuildScope::~BuildScope() {
  // Scopes nest through the counter: with two open, the inner one takes it from 2 to 1 and
  // delivers nothing, and the outer one delivers for both.
  if (--world_.buildDepth_ > 0) return;
  std::vector<Component*> pending;
  pending.swap(world_.buildPending_);
  // All flags are cleared before the first hook, so a hook that enables or disables a later
  // component in the batch is not ignored.
  for (Component* c : pending) c->building_ = false;
  for (Component* c : pending)
    if (!c->dying_) world_.deliverActivation(*c);
}

// --- per-frame hooks -------------------------------------------------------------------

void World::runStarts() {
  // An onStart that activates new components refills pendingStart_, and the loop starts those in
  // the same call.
  while (!pendingStart_.empty()) {
    // The two lists trade storage, so a steady game queues starts without allocating.
    std::vector<Component*> batch;
    batch.swap(startBatch_);
    batch.clear();
    batch.swap(pendingStart_);
    for (Component* c : batch) {
      // Cleared even when the component is skipped below; otherwise one that was switched off
      // before its start could never be queued again.
      c->startQueued_ = false;
      if (c->dying_ || c->started_ || !c->activeState_) continue;
      c->started_ = true;
      c->onStart();
    }
    batch.clear();
    // The larger buffer goes back to pendingStart_ when nothing new is queued, and the other is
    // kept in startBatch_ for the next pass.
    if (pendingStart_.empty() && pendingStart_.capacity() < batch.capacity()) pendingStart_.swap(batch);
    startBatch_.swap(batch);
  }
}

// New components join the next pass; removed ones stay in the list as dying until
// the end of the frame, so indices never shift under a running loop.
void World::runFixedUpdate() {
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    // Looked up by index each time, because a hook that adds a component may reallocate
    // components_.
    Component* c = components_[i];
    if (c->activeState_ && c->started_ && !c->dying_) c->onFixedUpdate();
  }
}

void World::runUpdate() {
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->activeState_ && c->started_ && !c->dying_) c->onUpdate();
  }
}

void World::runLateUpdate() {
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->activeState_ && c->started_ && !c->dying_) c->onLateUpdate();
  }
}

// --- sequences ---------------------------------------------------------------------------

SequenceId World::startSequence(Component& owner, Sequence sequence) {
  // Ids are incremented before use and so begin at 1, leaving 0 to mean that nothing was started.
  if (!sequence.valid()) return 0;
  std::unique_ptr<SequenceTask> task;
  if (!spareTasks_.empty()) {
    task = std::move(spareTasks_.back());
    spareTasks_.pop_back();
    *task = SequenceTask{};
  } else {
    task = std::make_unique<SequenceTask>();
  }
  task->id = ++lastSequenceId_;
  task->owner = &owner;
  Sequence::Handle handle = sequence.release();
  handle.promise().task = task.get();
  task->root = handle;
  task->leaf = handle;
  // The task lives on the heap, so this reference holds even if the sequence starts others and
  // tasks_ grows.
  SequenceTask& raw = *task;
  tasks_.push_back(std::move(task));
  ++owner.sequenceCount_;
  // The first stretch runs right here, so the sequence may already be finished when its id is
  // returned.
  resume(raw);
  return raw.id;
}

void World::resume(SequenceTask& task) {
  // While this is set, a stop request only marks the task, because a coroutine frame must not be
  // destroyed while it executes. The cleanup below then frees it.
  task.running = true;
  task.wait = WaitKind::None;
  task.leaf.resume();
  task.running = false;
  if (task.done || task.stopped) {
    // Finished or stopped from inside: its frames are suspended now, so free them.
    if (task.root) task.root.destroy();
    task.root = {};
    if (!task.done || task.owner) {
      task.done = true;
    }
    if (task.owner) --task.owner->sequenceCount_;
    task.owner = nullptr;
    tasksDirty_ = true;
  }
}

// For suspended tasks only. The task object itself stays, since a waiting queue may still point to
// it until sweepTasks.
void World::finishStopped(SequenceTask& task) {
  if (task.root) task.root.destroy();
  task.root = {};
  task.done = true;
  if (task.owner) --task.owner->sequenceCount_;
  task.owner = nullptr;
}

void World::stopSequence(Component& owner, SequenceId id) {
  for (auto& task : tasks_) {
    // The owner must match too, so a component cannot stop a sequence of another by its id.
    if (task->id != id || task->owner != &owner || task->done) continue;
    task->stopped = true;
    if (!task->running) finishStopped(*task);
    tasksDirty_ = true;
    return;
  }
}

void World::stopAllSequences(Component& owner) {
  // The per-owner count spares a scan of all tasks on the frequent calls from stopOwned.
  if (owner.sequenceCount_ == 0) return;
  for (size_t i = 0; i < tasks_.size(); ++i) {
    SequenceTask& task = *tasks_[i];
    if (task.owner != &owner || task.done) continue;
    task.stopped = true;
    if (!task.running) finishStopped(task);
  }
  tasksDirty_ = true;
}

bool World::isRunning(SequenceId id) const {
  // A recycled task gets a fresh id, so an old id finds nothing and reports false.
  for (const auto& task : tasks_)
    if (task->id == id) return !task->done && !task->stopped;
  return false;
}

size_t World::runningSequenceCount() const {
  size_t n = 0;
  for (const auto& task : tasks_) n += (!task->done && !task->stopped) ? 1 : 0;
  return n;
}

// The wait kind is the queue index, so task.wait must be set before this call.
void World::enqueue(SequenceTask& task) { waiting_[static_cast<int>(task.wait)].push_back(&task); }

void World::resumeSequences(WaitKind phase) {
  const TimeState& time = engine_.time();
  auto runQueue = [&](WaitKind kind) {
    auto& queue = waiting_[static_cast<int>(kind)];
    if (queue.empty()) return;
    // Sequences that suspend again while this runs join the queue for the next pass.
    batch_.clear();
    batch_.swap(queue);
    for (SequenceTask* task : batch_) {
      // Drops entries that finished, were stopped, or now wait for something else since they were
      // queued.
      if (task->done || task->stopped || task->wait != kind) continue;
      bool due = false;
      switch (kind) {
      case WaitKind::NextFrame: due = time.frameCount > task->waitedAtFrame; break;
      // The frame test makes even a zero wait last until the next frame. Suspended in frame 10
      // with wakeAt 2.5, a task is put back in frame 11 at time 2.4 and resumes once time reaches
      // 2.5.
      case WaitKind::ScaledSeconds: due = time.frameCount > task->waitedAtFrame && time.time >= task->wakeAt; break;
      case WaitKind::RealSeconds: due = time.frameCount > task->waitedAtFrame && time.unscaledTime >= task->wakeAt; break;
      case WaitKind::NextStep: due = time.stepCount > task->waitedAtStep; break;
      case WaitKind::EndOfFrame: due = true; break;
      case WaitKind::None: break;
      }
      if (due) resume(*task);
      else queue.push_back(task);
    }
    batch_.clear();
  };
  switch (phase) {
  case WaitKind::NextFrame:
    runQueue(WaitKind::NextFrame);
    runQueue(WaitKind::ScaledSeconds);
    runQueue(WaitKind::RealSeconds);
    break;
  case WaitKind::NextStep: runQueue(WaitKind::NextStep); break;
  case WaitKind::EndOfFrame: runQueue(WaitKind::EndOfFrame); break;
  default: break;
  }
}

void World::sweepTasks() {
  if (!tasksDirty_) return;
  // The raw pointers go first; otherwise a queue could still refer to a task already reused for
  // another sequence.
  for (auto& queue : waiting_) std::erase_if(queue, [](const SequenceTask* t) { return t->done; });
  // Finished tasks are kept for the next sequences to start, so a steady game (pooled
  // objects switched off and on) stops allocating them.
  size_t kept = 0;
  // Compacts in place and keeps the order: with the second of three tasks done, the third moves to
  // index 1 and the size becomes 2. A done task that is still running stays until resume has freed
  // its frame.
  for (auto& task : tasks_) {
    if (task->done && !task->running) spareTasks_.push_back(std::move(task));
    else tasks_[kept++] = std::move(task);
  }
  tasks_.resize(kept);
  tasksDirty_ = false;
}

// --- scheduled calls -----------------------------------------------------------------------

void World::schedule(Component& owner, std::string_view operation, float delay, float interval) {
  // due is an absolute scaled time, and a negative delay counts as zero: at time 10, a delay of
  // 0.5 gives 10.5 and -1 gives 10.
  scheduled_.push_back({&owner, std::string(operation), engine_.time().time + std::max(0.0f, delay), interval, false});
}

void World::cancelScheduled(Component& owner, std::string_view operation) {
  for (auto& s : scheduled_)
    if (s.owner == &owner && (operation.empty() || s.operation == operation)) s.cancelled = true;
}

bool World::isScheduled(const Component& owner, std::string_view operation) const {
  for (const auto& s : scheduled_)
    if (!s.cancelled && s.owner == &owner && (operation.empty() || s.operation == operation)) return true;
  return false;
}

void World::runScheduled() {
  const double now = engine_.time().time;
  // Calls scheduled during this pass wait for the next one, even with zero delay.
  const size_t n = scheduled_.size();
  for (size_t i = 0; i < n; ++i) {
    if (scheduled_[i].cancelled || now < scheduled_[i].due) continue;
    Component* owner = scheduled_[i].owner;
    // Copied because the call may schedule more and reallocate the list.
    std::string operation = scheduled_[i].operation;
    // Updated before the call, so a cancel made inside it holds. The next time builds on due, not
    // on now: due 1.0 with interval 0.5, run at 1.2, is next due at 1.5. A late entry runs once
    // per pass until it catches up.
    if (scheduled_[i].interval > 0.0f) scheduled_[i].due += scheduled_[i].interval;
    else scheduled_[i].cancelled = true;
    if (!owner->dying_) owner->call(operation);
  }
  std::erase_if(scheduled_, [](const Scheduled& s) { return s.cancelled; });
}

// --- destruction ---------------------------------------------------------------------------

void World::destroy(SceneObject* object) {
  if (!object || object->destroyRequested_) return;
  std::vector<SceneObject*> subtree;
  object->collect(subtree, true);
  // Marking the whole subtree makes a later destroy of a child do nothing, as it goes with this
  // object.
  for (SceneObject* o : subtree) o->destroyRequested_ = true;
  destroyQueue_.push_back(object);
}

void World::destroy(Component* component) {
  if (!component || component->destroyRequested_) return;
  component->destroyRequested_ = true;
  componentDestroyQueue_.push_back(component);
}

void World::flushDestroyed() {
  // onDestroyed may destroy more; keep going until nothing is left.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Component*> components;
    // Swapped out first, so that requests made by hooks land in an empty queue and are handled by
    // the next round.
    components.swap(componentDestroyQueue_);
    for (Component* c : components)
      if (!c->dying_) destroyComponentNow(*c);
    std::vector<SceneObject*> objects;
    objects.swap(destroyQueue_);
    for (SceneObject* o : objects)
      if (!o->dying_) destroyNow(*o);
  }
  sweepTasks();
}

void World::destroyScene(int sceneId) {
  std::vector<SceneObject*> doomed;
  for (SceneObject* r : roots_)
    if (r->sceneId() == sceneId) doomed.push_back(r);
  for (SceneObject* r : doomed) {
    std::vector<SceneObject*> subtree;
    r->collect(subtree, true);
    for (SceneObject* o : subtree) o->destroyRequested_ = true;
    destroyNow(*r);
  }
  sweepTasks();
}

// Works in passes over the whole subtree: deactivate everything, run every onDestroyed, mark all
// as dying, then free. Each onDestroyed can therefore still reach the other objects of the
// subtree.
void World::destroyNow(SceneObject& object) {
  std::vector<SceneObject*> subtree;
  object.collect(subtree, true);
  for (SceneObject* o : subtree) {
    o->destroyRequested_ = true;
    for (auto& c : o->components_) {
      c->destroyRequested_ = true;
      if (c->activeState_) {
        c->activeState_ = false;
        c->onDeactivated();
      }
      stopOwned(*c);
    }
  }
  for (SceneObject* o : subtree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      // A component that was never active had no onCreated and gets no onDestroyed.
      if (c.created_) c.onDestroyed();
      // Stopped again because onDestroyed may have started a sequence or scheduled a call.
      stopOwned(c);
    }
  // onDestroyed may have created children under a dying object; they go too.
  subtree.clear();
  object.collect(subtree, true);
  for (SceneObject* o : subtree) {
    o->dying_ = true;
    o->life_->alive = false;
    for (auto& c : o->components_) {
      c->dying_ = true;
      c->life_->alive = false;
      stopOwned(*c);
    }
  }
  if (object.parent()) {
    std::erase(object.parent()->transform().children_, &object.transform());
  }
  std::erase(roots_, &object);
  // These filters read dying_ through raw pointers, so they must all run before objects_ releases
  // the memory in the last step.
  std::erase_if(components_, [](Component* c) { return c->dying_; });
  std::erase_if(pendingStart_, [](Component* c) { return c->dying_; });
  std::erase_if(buildPending_, [](Component* c) { return c->dying_; });
  std::erase_if(scheduled_, [](const Scheduled& s) { return s.owner->dying_; });
  std::erase_if(destroyQueue_, [](SceneObject* o) { return o->dying_; });
  std::erase_if(componentDestroyQueue_, [](Component* c) { return c->dying_; });
  std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->dying_; });
}

void World::destroyComponentNow(Component& c) {
  if (c.activeState_) {
    c.activeState_ = false;
    c.onDeactivated();
  }
  stopOwned(c);
  if (c.created_) c.onDestroyed();
  stopOwned(c);
  c.dying_ = true;
  c.life_->alive = false;
  std::erase(components_, &c);
  std::erase(pendingStart_, &c);
  std::erase(buildPending_, &c);
  std::erase_if(scheduled_, [&c](const Scheduled& s) { return s.owner == &c; });
  auto& list = c.object_->components_;
  // Frees the component, so this has to stay last; c must not be used afterwards.
  std::erase_if(list, [&c](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

} // namespace duskrun
