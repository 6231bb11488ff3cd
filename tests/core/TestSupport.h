/*
 * Gives tests a fixed frame step, a component that writes its hooks in call order to a list owned
 * by the test, and a scratch directory that serves as the engine's data folder while its object
 * lives.
 */
#pragma once
// Small helpers shared by the core tests: a component that records its hooks, and a
// temporary data folder.
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DataFolder.h"

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace duskrun::test {

inline constexpr double kFrame = 1.0 / 90.0;

// Appends "<name>.<hook>" to a shared journal.
class Recorder : public Component {
public:
  explicit Recorder(std::vector<std::string>* j = nullptr, std::string l = "r") : journal(j), label(std::move(l)) {}
  std::vector<std::string>* journal = nullptr;
  std::string label = "r";
  void note(const std::string& what) {
    // The journal is borrowed and must outlive the component; with none set, the hooks leave no
    // trace.
    if (journal) journal->push_back(label + "." + what);
  }
  void onCreated() override { note("created"); }
  void onActivated() override { note("activated"); }
  void onStart() override { note("start"); }
  void onUpdate() override { note("update"); }
  void onFixedUpdate() override { note("fixed"); }
  void onLateUpdate() override { note("late"); }
  void onDeactivated() override { note("deactivated"); }
  void onDestroyed() override { note("destroyed"); }
};

class TempDataFolder {
public:
  TempDataFolder() {
    std::random_device device;
    // Two random numbers keep runs side by side out of each other's folder.
    path_ = std::filesystem::temp_directory_path() / ("duskrun-test-" + std::to_string(device()) + std::to_string(device()));
    std::filesystem::create_directories(path_);
    DataFolder::set(path_);
  }
  ~TempDataFolder() {
    DataFolder::set({});
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

} // namespace duskrun::test
