/*
 * Starts a complete game host on a temporary data folder, opens one stage and drives it frame by
 * frame. openStage() comes first: the accessors go through the host and StageControl::INSTANCE,
 * which it sets up. Input is handed to the current scripted input sink by send() and finger(), and
 * the game then advances through frames(), step() or seconds(). TearDown() ends the game and
 * removes the folder; a test may also call it itself to open another stage afterwards.
 */
#pragma once
// Plays the sandbox stage headless, the way `duskrun --headless --stage-path` does,
// with input given as the runner's scripted events, and reaches into the hero.
#include "app/GameHost.h"
#include "engine/core/Engine.h"
#include "engine/core/InputScript.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/DataFolder.h"
#include "player/PlayerController.h"
#include "player/PlayerMotor.h"
#include "player/State.h"
#include "stage/StageControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace duskrun::test {

class StageFixture : public ::testing::Test {
protected:
  // About 11 ms, shorter than the 20 ms step in CombatScene.h, so game frames and physics steps do
  // not coincide.
  static constexpr double kFrame = 1.0 / 90.0;

  // `prepare` runs on the fresh data folder before the game starts (a save to continue).
  void openStage(int hero, const std::string& path = "Stage/sandbox", const std::string& controlType = "1",
                 const std::map<std::string, std::string>& extra = {},
                 const std::function<void(const std::filesystem::path&)>& prepare = {}) {
    // A random folder name keeps one run's saves from being picked up by another, even when tests
    // run side by side.
    std::random_device device;
    data_ = std::filesystem::temp_directory_path() / ("duskrun-stage-" + std::to_string(device()));
    if (prepare) prepare(data_);
    AppOptions options;
    options.headless = true;
    options.dataDir = data_.string();
    options.contentDir = DUSKRUN_TEST_CONTENT;
    options.scene = "Stage";
    options.all["stage-path"] = path;
    options.all["hero"] = std::to_string(hero);
    options.all["control-type"] = controlType;
    // Applied last, so an entry in extra replaces a value set above: {"hero", "1"} would win over
    // the hero argument.
    for (const auto& [name, value] : extra) options.all[name] = value;
    host_ = std::make_unique<GameHost>(options, true);
    ASSERT_TRUE(host_->start()) << log_.text();
    frames(2);
    ASSERT_TRUE(StageControl::INSTANCE) << log_.text();
    ASSERT_TRUE(motor()) << log_.text();
  }

  void TearDown() override {
    // The host goes first, so the game is no longer running when its data folder is removed.
    // Passing an error code keeps a failed removal from throwing, and the empty check covers a
    // test that never opened a stage.
    host_.reset();
    DataFolder::set({});
    std::error_code ec;
    if (!data_.empty()) std::filesystem::remove_all(data_, ec);
  }

  Engine& engine() { return host_->engine(); }
  const std::filesystem::path& dataFolder() const { return data_; }
  PlayerMotor* motor() {
    // Null when there is no stage or its player is not a PlayerMotor. body(), state() and
    // position() dereference the result unchecked, so a test that destroys the hero must check
    // motor() again before using them.
    return StageControl::INSTANCE ? dynamic_cast<PlayerMotor*>(StageControl::INSTANCE->player.get()) : nullptr;
  }
  RigidBody& body() { return *motor()->rb; }
  State& state() { return *motor()->state; }
  Vec2 velocity() { return body().velocity(); }
  Vec2 position() { return motor()->transform().position(); }

  void frames(int count) {
    for (int i = 0; i < count; ++i) engine().runFrame(kFrame);
  }
  // Runs until the next physics step has happened (a frame may hold none).
  void step() {
    // The loop has no frame limit and relies on the step count still advancing.
    const auto before = engine().time().stepCount;
    while (engine().time().stepCount == before) engine().runFrame(kFrame);
  }
  void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }

  // Runs no frame itself, so several inputs can be sent before the game advances; finger() and
  // press() do run frames.
  void send(ScriptedInput::Kind kind, const std::string& action, Vec2 value = {}) {
    ScriptedInput event;
    event.kind = kind;
    event.name = action;
    event.value = value;
    ScriptedInputSink::current()->apply({event});
  }
  void finger(ScriptedInput::Kind kind, int id, Vec2 at) {
    ScriptedInput event;
    event.kind = kind;
    event.finger = id;
    event.value = at;
    ScriptedInputSink::current()->apply({event});
    frames(1);
  }
  void hold(const std::string& action, Vec2 value) { send(ScriptedInput::Kind::Axis, action, value); }
  void press(const std::string& action) {
    send(ScriptedInput::Kind::Press, action);
    // This frame keeps press and release apart, so that the button is down for a whole frame.
    frames(1);
    send(ScriptedInput::Kind::Release, action);
    frames(1);
  }

  // Puts the hero somewhere and lets it settle on whatever is below.
  void placeHero(Vec2 at, double settle = 0.6) {
    motor()->transform().setPosition(at);
    // Speed from before the move would otherwise carry on at the new place and push the hero off
    // it.
    body().setVelocity({});
    seconds(settle);
  }
  bool grounded() { return motor()->isground(); }

  LogCapture log_;

private:
  std::filesystem::path data_;
  std::unique_ptr<GameHost> host_;
};

} // namespace duskrun::test
