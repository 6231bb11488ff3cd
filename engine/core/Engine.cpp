#include "engine/core/Engine.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace duskrun {
namespace {
Engine* currentEngine = nullptr;
}

Engine::Engine() : world_(*this), scenes_(world_) {
  if (currentEngine) logError("a second engine was created; the newest one is current");
  currentEngine = this;
}

Engine::~Engine() {
  if (currentEngine == this) currentEngine = nullptr;
}

Engine& Engine::current() { return *currentEngine; }
bool Engine::exists() { return currentEngine != nullptr; }

void Engine::addSystem(EngineSystem* system, int priority) {
  removeSystem(system);
  systems_.emplace_back(priority, system);
  std::stable_sort(systems_.begin(), systems_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void Engine::removeSystem(EngineSystem* system) {
  std::erase_if(systems_, [system](const auto& entry) { return entry.second == system; });
}

// The frame, in the one order every part of the game relies on.
void Engine::runFrame(double realDeltaSeconds) {
  TimeState& t = time_;
  ++t.frameCount;
  const double realDelta = std::max(0.0, realDeltaSeconds);
  const double scaledDelta =
      std::min(realDelta, static_cast<double>(t.maximumDeltaTime)) * t.timeScale * t.gameSpeed;
  if (scaledDelta > 0.0 && t.gameSpeed < 1.0f) t.assistedPlay = true;
  t.unscaledDeltaTime = static_cast<float>(realDelta);
  t.unscaledTime += realDelta;
  t.deltaTime = static_cast<float>(scaledDelta);

  // Input first, so that everything this frame sees the same buttons.
  for (auto& [priority, system] : systems_) system->input();

  // Components created since the last frame get their first-frame hook before any
  // per-step or per-frame hook of theirs.
  world_.runStarts();

  // As many fixed steps as the scaled time owes. The step clock runs behind the frame
  // clock and catches up here; the per-frame cap above bounds the catching up.
  t.accumulator += scaledDelta;
  const double step = t.fixedDeltaTime;
  const double frameEnd = t.time + scaledDelta;
  while (t.accumulator + 1e-9 >= step) {
    t.accumulator -= step;
    ++t.stepCount;
    t.inFixedStep = true;
    t.time = t.fixedTime;
    // Game logic that moves bodies runs before the simulation so the step sees it.
    world_.runFixedUpdate();
    world_.resumeSequences(WaitKind::NextStep);
    for (auto& [priority, system] : systems_) system->beforePhysicsStep();
    for (auto& [priority, system] : systems_) system->physicsStep(static_cast<float>(step));
    // Contacts are buffered during the step and delivered here, after it.
    for (auto& [priority, system] : systems_) system->afterPhysicsStep();
    t.fixedTime += step;
    t.inFixedStep = false;
    world_.runStarts();
  }
  t.time = frameEnd;

  // Per-frame logic, then the calls and sequences that were waiting for this frame or
  // for a time that has now come.
  world_.runUpdate();
  world_.runScheduled();
  world_.resumeSequences(WaitKind::NextFrame);

  // Animation after the logic that set its parameters, before late hooks read poses.
  for (auto& [priority, system] : systems_) system->animate(t.deltaTime, t.unscaledDeltaTime);

  // Cameras and followers settle on the frame's final positions.
  world_.runLateUpdate();
  world_.resumeSequences(WaitKind::EndOfFrame);

  // Visibility is decided on the settled positions, then the frame is drawn.
  for (auto& [priority, system] : systems_) system->visibility();
  for (auto& [priority, system] : systems_) system->draw();

  // Destruction is deferred to here so nothing vanishes from under a running loop;
  // a scene change activates only once the frame is whole.
  world_.flushDestroyed();
  scenes_.update();
  world_.flushDestroyed();
  for (auto& [priority, system] : systems_) system->frameEnded();
}

void Engine::quit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  quitting.invoke();
}

bool Time::setGameSpeed(float speed) {
  if (!(speed > 0.0f && speed <= 1.0f)) {
    logWarning("game speed ", speed, " refused: it runs from above 0 to 1 (full speed)");
    return false;
  }
  Engine::current().time().gameSpeed = speed;
  return true;
}

void Engine::setDumpSection(const std::string& name, DumpSection section) { dumpSections_[name] = std::move(section); }

void Engine::removeDumpSection(const std::string& name) { dumpSections_.erase(name); }

namespace {

void dumpObject(const SceneObject& object, nlohmann::json& out) {
  nlohmann::json entry;
  entry["path"] = object.path();
  entry["active"] = object.activeInHierarchy();
  entry["activeSelf"] = object.activeSelf();
  entry["tag"] = object.tag();
  entry["layer"] = object.layer();
  Vec2 p = object.transform().position();
  entry["position"] = {p.x, p.y};
  entry["rotation"] = object.transform().rotation();
  Vec2 s = object.transform().lossyScale();
  entry["scale"] = {s.x, s.y};
  nlohmann::json components = nlohmann::json::array();
  const auto& registry = TypeRegistry::instance();
  for (const auto& c : object.components()) {
    nlohmann::json component;
    const TypeInfo* type = registry.typeOf(*c);
    component["type"] = type ? type->name : std::string("?");
    component["enabled"] = c->enabled();
    component["fields"] = type ? registry.writeFields(*c) : nlohmann::json::object();
    components.push_back(std::move(component));
  }
  entry["components"] = std::move(components);
  out.push_back(std::move(entry));
  for (const Transform* child : object.transform().children()) dumpObject(child->object(), out);
}

} // namespace

nlohmann::json Engine::dump() const {
  nlohmann::json out;
  out["frame"] = time_.frameCount;
  out["time"] = time_.time;
  out["scene"] = scenes_.activeSceneName();
  nlohmann::json objects = nlohmann::json::array();
  for (const SceneObject* root : world_.roots()) dumpObject(*root, objects);
  out["objects"] = std::move(objects);
  for (const auto& [name, section] : dumpSections_) out[name] = section();
  return out;
}

} // namespace duskrun
