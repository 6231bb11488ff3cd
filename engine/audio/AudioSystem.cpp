/*
 * Chooses a back end, builds the two sources on it and makes the system reachable through
 * current(). Both constructors finish in install, which needs backend_ to be set because the
 * sources keep a reference to it. The destructor undoes the registration with the engine.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/SdlMixerBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace duskrun {
namespace {
AudioSystem* currentSystem = nullptr;
}

DUSKRUN_SYSTEM(AudioSystem, 500) { return std::make_unique<AudioSystem>(config); }

AudioSystem::AudioSystem(const SystemConfig& config) {
  if (!config.headless) backend_ = SdlMixerBackend::open();
  if (!backend_) {
    if (!config.headless) logWarning("sound is off; what would play is only recorded");
    backend_ = std::make_unique<RecordingAudioBackend>();
  }
  install();
}

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
  if (!backend_) backend_ = std::make_unique<RecordingAudioBackend>();
  install();
}

void AudioSystem::install() {
  music_ = std::make_unique<AudioSource>(*backend_, AudioChannel::Music, true);
  effects_ = std::make_unique<AudioSource>(*backend_, AudioChannel::Effects, false);
  currentSystem = this;
  // The callback captures this, so the destructor has to remove the section before the object
  // goes.
  if (Engine::exists()) Engine::current().setDumpSection("audio", [this] { return dumpSection(); });
}

AudioSystem::~AudioSystem() {
  if (Engine::exists()) Engine::current().removeDumpSection("audio");
  // A newer system may have taken over as current; only the system still registered clears the
  // pointer.
  if (currentSystem == this) currentSystem = nullptr;
}

AudioSystem* AudioSystem::current() { return currentSystem; }

nlohmann::json AudioSystem::dumpSection() {
  nlohmann::json out;
  auto source = [](AudioSource& s) {
    nlohmann::json j;
    j["clip"] = s.clip() ? nlohmann::json(s.clip()->path()) : nlohmann::json();
    j["playing"] = s.isPlaying();
    j["volume"] = s.volume();
    j["loop"] = s.loop();
    return j;
  };
  out["music"] = source(*music_);
  out["effects"] = source(*effects_);
  // takeJson moves the log's mark forward, so calling dumpSection directly also uses up events the
  // next state dump would have shown.
  if (RecordingAudioBackend* r = recording()) out["played"] = r->takeJson();
  return out;
}

} // namespace duskrun
