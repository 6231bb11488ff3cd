#pragma once
// The game's input system with the player's rebinds kept in the preferences of a
// temporary data folder, the shipped "PlayerInput" document, and scripted input by
// control path, as the headless runner feeds it.
#include "InputFixture.h"

#include "engine/core/InputScript.h"
#include "engine/input/InputBindingSlot.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace duskrun::testing {

class RebindFixture : public ::testing::Test {
public:
  static constexpr double kFrame = 1.0 / 90.0;

  RebindFixture() {
    std::random_device device;
    data_ = std::filesystem::temp_directory_path() /
            ("duskrun-rebind-" + std::to_string(device()) + std::to_string(device()));
    std::filesystem::create_directories(data_);
    DataFolder::set(data_);
    Prefs::reload();
    start();
  }
  ~RebindFixture() override {
    stop();
    DataFolder::set({});
    Prefs::reload();
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
  }

  // A fresh start on the same data folder: nothing survives but the files.
  void restart() {
    stop();
    Prefs::reload();
    start();
  }
  void start() {
    input = std::make_unique<InputSystem>(SystemConfig{}, true);
    engine.addSystem(input.get(), 100);
    asset = InputActionAsset::load("Input/PlayerInput");
    ASSERT_TRUE(asset);
    asset->enable();
  }
  void stop() {
    asset.reset();
    if (input) engine.removeSystem(input.get());
    input.reset();
  }

  void frame(int count = 1) {
    for (int i = 0; i < count; ++i) engine.runFrame(kFrame);
  }
  void send(ScriptedInput::Kind kind, const std::string& path, Vec2 value = {}) {
    input->apply({{kind, path, value, 0}});
    frame();
  }
  void down(const std::string& path) { send(ScriptedInput::Kind::Press, path); }
  void up(const std::string& path) { send(ScriptedInput::Kind::Release, path); }
  void tap(const std::string& path) {
    down(path);
    up(path);
  }
  void axis(const std::string& path, Vec2 value) { send(ScriptedInput::Kind::Axis, path, value); }

  InputAction& action(const std::string& name) {
    InputAction* a = asset->findAction(name);
    EXPECT_TRUE(a) << name;
    return *a;
  }
  // A slot by its action and the path the document gives it.
  InputBindingSlot slot(const std::string& actionName, const std::string& defaultPath) {
    for (const InputBindingSlot& s : InputBindingSlot::of(action(actionName)))
      if (s.defaultPath() == defaultPath) return s;
    ADD_FAILURE() << actionName << " has no binding " << defaultPath;
    return {};
  }
  std::string pathOf(const std::string& actionName, const std::string& defaultPath) {
    return slot(actionName, defaultPath).path();
  }
  // Taps the control and says whether the action was performed.
  bool fires(const std::string& actionName, const std::string& path) {
    PhaseLog log(action(actionName));
    tap(path);
    return log.phases.find('P') != std::string::npos;
  }
  InputRebinder& rebinder() { return input->rebinder(); }

  TestContentRoot root;
  Engine engine;
  std::unique_ptr<InputSystem> input;
  std::unique_ptr<InputActionAsset> asset;

private:
  std::filesystem::path data_;
};

} // namespace duskrun::testing
