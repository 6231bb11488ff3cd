/*
 * Collects system factories in one process-wide list, then builds the systems in sorted order and
 * ties their stay in the engine to one object's lifetime.
 */
#include "engine/core/SystemRegistry.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace duskrun {
namespace {
// Built on first use, because registrations run from static initializers in other source files.
std::vector<SystemRegistry::Entry>& entries() {
  static std::vector<SystemRegistry::Entry> list;
  return list;
}
} // namespace

bool SystemRegistry::add(std::string name, int priority, Factory factory) {
  entries().push_back({std::move(name), priority, std::move(factory)});
  return true;
}

std::vector<SystemRegistry::Entry> SystemRegistry::all() {
  auto list = entries();
  std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
    return a.priority != b.priority ? a.priority < b.priority : a.name < b.name;
  });
  return list;
}

InstalledSystems::InstalledSystems(Engine& engine, const SystemConfig& config) : engine_(engine) {
  for (const auto& entry : SystemRegistry::all()) {
    auto system = entry.factory(config);
    // A factory may return null to sit out under this config.
    if (!system) continue;
    engine_.addSystem(system.get(), entry.priority);
    systems_.push_back(std::move(system));
  }
}

InstalledSystems::~InstalledSystems() {
  // The engine was given raw pointers, so they are withdrawn before systems_ frees them.
  for (auto it = systems_.rbegin(); it != systems_.rend(); ++it) engine_.removeSystem(it->get());
}

} // namespace duskrun
