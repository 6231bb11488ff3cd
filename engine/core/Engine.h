#pragma once
// The application's one engine: the world of scene objects, time, the random source,
// the scene manager and the systems that take their turn every frame.
#include "engine/core/EngineSystem.h"
#include "engine/core/Event.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace duskrun {

struct TimeState {
  // Scaled time: what play runs on. Frozen when the scale is 0.
  double time = 0.0;
  float deltaTime = 0.0f;
  float timeScale = 1.0f;
  // The player's assist speed: scaled time runs at timeScale x gameSpeed, so a pause
  // (scale 0) still freezes and real time never slows.
  float gameSpeed = 1.0f;
  // Set whenever scaled time goes by below full speed and kept until cleared
  // (Time::clearAssisted at a run's start), so a run played slowed even for a moment
  // is known as assisted when it ends.
  bool assistedPlay = false;
  // Real time: menus, fades, dialogs.
  double unscaledTime = 0.0;
  float unscaledDeltaTime = 0.0f;
  // The fixed physics step, and how much scaled time one frame may feed into steps
  // at most, so a stall cannot snowball into ever longer frames.
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 0.1f;
  // Scaled time at the start of the current (or last) physics step.
  double fixedTime = 0.0;
  bool inFixedStep = false;
  std::int64_t frameCount = 0;
  std::int64_t stepCount = 0;
  double accumulator = 0.0;
};

class Engine {
public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this application; exactly one exists at a time.
  static Engine& current();
  static bool exists();

  World& world() { return world_; }
  SceneManager& scenes() { return scenes_; }
  TimeState& time() { return time_; }
  Random& random() { return Random::shared(); }

  void addSystem(EngineSystem* system, int priority);
  void removeSystem(EngineSystem* system);
  template <typename F> void forEachSystem(F&& f) {
    for (auto& entry : systems_) f(*entry.second);
  }

  // One whole frame; realDeltaSeconds is the real time since the previous frame
  // (headless runs pass 1 / target frame rate).
  void runFrame(double realDeltaSeconds);

  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : 90; }
  // Ends the run after this frame. The first call tells `quitting` at once, while
  // every scene is still whole, so what must not be lost (a won stage not yet paid
  // out) is written before teardown.
  void quit();
  bool quitRequested() const { return quitRequested_; }
  Event<> quitting;

  // Extra sections of a state dump ("audio": what played, ...), by name.
  using DumpSection = std::function<nlohmann::json()>;
  void setDumpSection(const std::string& name, DumpSection section);
  void removeDumpSection(const std::string& name);
  nlohmann::json dump() const;

private:
  World world_;
  SceneManager scenes_;
  TimeState time_;
  std::vector<std::pair<int, EngineSystem*>> systems_;
  std::map<std::string, DumpSection> dumpSections_;
  int targetFrameRate_ = 90;
  bool quitRequested_ = false;
};

// Shortcuts to the current engine's clock, for game code.
namespace Time {
inline float deltaTime() { return Engine::current().time().deltaTime; }
inline float unscaledDeltaTime() { return Engine::current().time().unscaledDeltaTime; }
inline double time() { return Engine::current().time().time; }
inline double unscaledTime() { return Engine::current().time().unscaledTime; }
inline float timeScale() { return Engine::current().time().timeScale; }
inline void setTimeScale(float scale) { Engine::current().time().timeScale = scale < 0.0f ? 0.0f : scale; }
// The assist speed, above 0 and at most 1 (0.5 plays at half speed); other values are
// refused with a log line and the speed kept.
bool setGameSpeed(float speed);
inline float gameSpeed() { return Engine::current().time().gameSpeed; }
inline bool assisted() { return Engine::current().time().assistedPlay; }
inline void clearAssisted() { Engine::current().time().assistedPlay = false; }
inline float fixedDeltaTime() { return Engine::current().time().fixedDeltaTime; }
inline std::int64_t frameCount() { return Engine::current().time().frameCount; }
} // namespace Time

} // namespace duskrun
