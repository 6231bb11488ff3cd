#pragma once
// Timed sequences: C++20 coroutines owned by a component, for behaviour that runs
// across frames and reads top to bottom like the behaviour it is.
//
//   Sequence Boss::rise() {
//     co_await waitSeconds(2.8f);
//     startFight();
//     while (alive()) co_await nextStep();
//   }
//   ...
//   startSequence(rise());
//
// A sequence runs at once up to its first wait. It stops when stopped by handle,
// when its owner stops all of them, and when its owner is deactivated or destroyed.
// A sequence may co_await another sequence, which then runs as part of it.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace duskrun {

class Component;

enum class WaitKind { None, ScaledSeconds, RealSeconds, NextFrame, NextStep, EndOfFrame };

// The bookkeeping of one started sequence, shared by the coroutines nested in it.
struct SequenceTask {
  std::uint64_t id = 0;
  Component* owner = nullptr;
  std::coroutine_handle<> root;
  std::coroutine_handle<> leaf;
  WaitKind wait = WaitKind::None;
  double wakeAt = 0.0;
  std::int64_t waitedAtFrame = 0;
  std::int64_t waitedAtStep = 0;
  bool done = false;
  bool stopped = false;
  bool running = false;
};

class Sequence {
public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle finished) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    SequenceTask* task = nullptr;
    std::coroutine_handle<> continuation;
    bool failed = false;

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from a free list, so starting a sequence again (a pooled object
    // switched back on) does not allocate.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };

  Sequence() = default;
  Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Sequence& operator=(Sequence&& other) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  // Awaiting a sequence runs it as a child of the awaiting one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

  // Hands the coroutine to the runner, which owns it from then on.
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  bool valid() const { return static_cast<bool>(handle_); }

private:
  explicit Sequence(Handle h) : handle_(h) {}
  Handle handle_;
};

struct WaitAwaiter {
  WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle waiting) noexcept;
  void await_resume() const noexcept {}
};

// Scaled seconds: frozen while the time scale is 0. Zero or less still waits a frame.
inline WaitAwaiter waitSeconds(float seconds) { return {WaitKind::ScaledSeconds, seconds}; }
// Real seconds, for menus, fades and dialogs that run while play is frozen.
inline WaitAwaiter waitRealSeconds(float seconds) { return {WaitKind::RealSeconds, seconds}; }
inline WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0.0}; }
// Resumes after the next physics step's per-step hooks, before the simulation step.
inline WaitAwaiter nextStep() { return {WaitKind::NextStep, 0.0}; }
inline WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame, 0.0}; }

// Identifies a started sequence to stop it later; 0 is none.
using SequenceId = std::uint64_t;

} // namespace duskrun
