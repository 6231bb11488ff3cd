/*
 * Moves control through nested coroutines that share one SequenceTask. Awaiting a child hands it
 * the parent's task and jumps straight into it; when the child ends, its final awaiter jumps back
 * to the parent. The task's leaf tracks the frame to resume next, and a wait stores its wake
 * condition there before queuing the task with the world.
 */
#include "engine/core/Sequence.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <new>
#include <vector>

namespace duskrun {
namespace {

// Free frames by size class of 64 bytes; larger frames go to the heap each time.
constexpr std::size_t kFrameClass = 64;
constexpr std::size_t kFrameClasses = 32;

// Never destroyed: a frame may be freed during static destruction, after any
// ordinary static would be gone.
std::vector<void*>& freeFrames(std::size_t sizeClass) {
  static auto* lists = new std::vector<void*>[kFrameClasses];
  return lists[sizeClass];
}

} // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
  // Rounds up to whole classes: 100 bytes give (100 + 63) / 64 = 2, a 128-byte block. Above 1984
  // bytes the class reaches 32 and bypasses the lists. operator delete must compute the same
  // class.
  const std::size_t sizeClass = (size + kFrameClass - 1) / kFrameClass;
  if (sizeClass >= kFrameClasses) return ::operator new(size);
  std::vector<void*>& list = freeFrames(sizeClass);
  if (!list.empty()) {
    void* frame = list.back();
    list.pop_back();
    return frame;
  }
  // Allocates the full class size, so the block fits any later frame of that class.
  return ::operator new(sizeClass * kFrameClass);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t sizeClass = (size + kFrameClass - 1) / kFrameClass;
  if (sizeClass >= kFrameClasses) return ::operator delete(frame);
  std::vector<void*>& list = freeFrames(sizeClass);
  // push_back may throw, which a noexcept function cannot let out, so the frame then goes back to
  // the heap.
  try {
    list.push_back(frame);
  } catch (...) {
    ::operator delete(frame);
  }
}


Sequence& Sequence::operator=(Sequence&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Sequence::~Sequence() {
  if (handle_) handle_.destroy();
}

void Sequence::promise_type::unhandled_exception() {
  // Makes the final awaiter skip the continuation, so a throwing child ends the whole task instead
  // of resuming its parent.
  failed = true;
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    logError("sequence stopped by an exception: ", e.what());
  } catch (...) {
    logError("sequence stopped by an exception");
  }
}

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle finished) noexcept {
  promise_type& p = finished.promise();
  SequenceTask* task = p.task;
  if (p.continuation && !p.failed) {
    if (task) task->leaf = p.continuation;
    return p.continuation;
  }
  if (task) {
    task->done = true;
    task->wait = WaitKind::None;
  }
  return std::noop_coroutine();
}

std::coroutine_handle<> Sequence::await_suspend(Handle parent) noexcept {
  promise_type& child = handle_.promise();
  child.task = parent.promise().task;
  child.continuation = parent;
  if (child.task) child.task->leaf = handle_;
  return handle_;
}

void WaitAwaiter::await_suspend(Sequence::Handle waiting) noexcept {
  SequenceTask* task = waiting.promise().task;
  if (!task) return;
  const TimeState& time = Engine::current().time();
  task->leaf = waiting;
  task->wait = kind;
  task->waitedAtFrame = time.frameCount;
  task->waitedAtStep = time.stepCount;
  // At time 10.0 a wait of 2.8 gives 12.8; the frame and step kinds leave wakeAt alone.
  if (kind == WaitKind::ScaledSeconds) task->wakeAt = time.time + seconds;
  else if (kind == WaitKind::RealSeconds) task->wakeAt = time.unscaledTime + seconds;
  Engine::current().world().enqueue(*task);
}

} // namespace duskrun
