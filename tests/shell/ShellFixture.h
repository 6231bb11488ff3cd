#pragma once
// Plays the title or home scene headless, the way `duskrun --headless --scene` does,
// on a fresh data folder, with input given as the runner's scripted events; reaches
// into the screens' components and hears what the audio manager played.
#include "app/GameHost.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/InputScript.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Network.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/RewardedAds.h"
#include "manager/AccessSettings.h"
#include "manager/GameManager.h"
#include "manager/Loading.h"
#include "shell/HomeManager.h"
#include "shell/Intro.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace duskrun::test {

// A provider that never has an advertisement ready: what a phone build without fill sees.
class NoFillAds : public RewardedAdProvider {
public:
  bool isReady() const override { return false; }
  void show(std::function<void()>) override {}
};

class ShellFixture : public ::testing::Test {
protected:
  static constexpr double kFrame = 1.0 / 90.0;

  // `prepare` runs on the fresh data folder before the game starts (a save to read).
  void open(const std::string& scene, const std::map<std::string, std::string>& extra = {},
            const std::function<void(const std::filesystem::path&)>& prepare = {}) {
    std::random_device device;
    data_ = std::filesystem::temp_directory_path() / ("duskrun-shell-" + std::to_string(device()));
    std::filesystem::create_directories(data_);
    if (prepare) prepare(data_);
    AppOptions options;
    options.headless = true;
    options.dataDir = data_.string();
    options.contentDir = DUSKRUN_TEST_CONTENT;
    options.scene = scene;
    options.all = extra;
    host_ = std::make_unique<GameHost>(options, true);
    ASSERT_TRUE(host_->start()) << log_.text();
    frames(1);
  }

  void TearDown() override {
    host_.reset();
    Network::setProvider({});
    RewardedAds::setProvider({});
    DataFolder::set({});
    Prefs::reload();
    AccessSettings::load();
    std::error_code ec;
    if (!data_.empty()) std::filesystem::remove_all(data_, ec);
  }

  Engine& engine() { return host_->engine(); }
  GameHost& host() { return *host_; }
  const std::filesystem::path& dataFolder() const { return data_; }
  GameManager& manager() { return *GameManager::INSTANCE; }
  Loading& loading() { return *Loading::INSTANCE; }
  HomeManager* home() {
    SceneObject* root = engine().world().findObject("Home");
    return root ? root->getComponent<HomeManager>() : nullptr;
  }
  Intro* intro() {
    SceneObject* root = engine().world().findObject("Title");
    return root ? root->getComponent<Intro>() : nullptr;
  }
  int scene() { return engine().scenes().activeSceneIndex(); }

  void frames(int count) {
    for (int i = 0; i < count; ++i) engine().runFrame(kFrame);
  }
  void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }
  void step() {
    const auto before = engine().time().stepCount;
    while (engine().time().stepCount == before) engine().runFrame(kFrame);
  }

  void send(ScriptedInput::Kind kind, const std::string& action, Vec2 value = {}, int finger = 0) {
    ScriptedInput event;
    event.kind = kind;
    event.name = action;
    event.value = value;
    event.finger = finger;
    ScriptedInputSink::current()->apply({event});
  }
  void press(const std::string& action) {
    send(ScriptedInput::Kind::Press, action);
    frames(1);
    send(ScriptedInput::Kind::Release, action);
    frames(1);
  }
  // A finger down and up at a point of the reference view (x right, y up from the
  // bottom-left), as the runner's scripts give it.
  void tap(Vec2 at) {
    send(ScriptedInput::Kind::FingerDown, "", at, 3);
    frames(1);
    send(ScriptedInput::Kind::FingerUp, "", at, 3);
    frames(1);
  }

  // Every sound effect index played since the start (or the last clear), in order.
  std::vector<std::string> effectsHeard() {
    std::vector<std::string> out;
    if (AudioSystem* audio = AudioSystem::current())
      if (RecordingAudioBackend* rec = audio->recording())
        for (const AudioEvent& e : rec->events())
          if (e.kind == AudioEvent::Kind::Play && e.channel == AudioChannel::Effects) out.push_back(e.clip);
    return out;
  }
  std::string musicNow() {
    std::string clip;
    if (AudioSystem* audio = AudioSystem::current())
      if (RecordingAudioBackend* rec = audio->recording())
        for (const AudioEvent& e : rec->events())
          if (e.channel == AudioChannel::Music && e.kind == AudioEvent::Kind::Play) clip = e.clip;
    return clip;
  }

  LogCapture log_;

private:
  std::filesystem::path data_;
  std::unique_ptr<GameHost> host_;
};

} // namespace duskrun::test
