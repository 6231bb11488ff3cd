#pragma once
// Engine modules register the system they bring (physics, animation, drawing, input,
// audio) here, next to the system's class, so the app builds whatever modules it was
// linked with without knowing each one:
//
//   DUSKRUN_SYSTEM(PhysicsSystem, 100) { return std::make_unique<PhysicsSystem>(config); }
#include "engine/core/EngineSystem.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace duskrun {

struct SystemConfig {
  // No window and no sound: the headless runner and the tests.
  bool headless = true;
  // Long command-line options by name without dashes ("physics-debug" -> "1",
  // "screenshot" -> "shot.png@60"); see app/Options.cpp for the list.
  std::map<std::string, std::string> options;
  std::string option(const std::string& name, const std::string& fallback = "") const {
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
  }
  bool flag(const std::string& name) const { return options.count(name) > 0 && options.at(name) != "0"; }
};

class SystemRegistry {
public:
  using Factory = std::function<std::unique_ptr<EngineSystem>(const SystemConfig&)>;
  struct Entry {
    std::string name;
    int priority;
    Factory factory;
  };
  static bool add(std::string name, int priority, Factory factory);
  // In priority order, then by name.
  static std::vector<Entry> all();
};

// Creates every registered system and adds it to the engine; they are removed and
// destroyed with the object.
class InstalledSystems {
public:
  InstalledSystems(class Engine& engine, const SystemConfig& config);
  ~InstalledSystems();
  InstalledSystems(const InstalledSystems&) = delete;
  InstalledSystems& operator=(const InstalledSystems&) = delete;
  template <typename T> T* find() const {
    for (const auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

private:
  class Engine& engine_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
};

} // namespace duskrun

#define DUSKRUN_SYSTEM(Type, Priority)                                                                     \
  static std::unique_ptr<::duskrun::EngineSystem> duskrunMakeSystem_##Type(const ::duskrun::SystemConfig&); \
  [[maybe_unused]] static const bool duskrunSystem_##Type =                                                \
      ::duskrun::SystemRegistry::add(#Type, Priority, &duskrunMakeSystem_##Type);                         \
  static std::unique_ptr<::duskrun::EngineSystem> duskrunMakeSystem_##Type(                                \
      [[maybe_unused]] const ::duskrun::SystemConfig& config)
