#pragma once
// The engine's sound: the music and effects sources on one back end (SDL_mixer in a
// window, the recording silent one headless or when there is no audio device), and
// the "audio" section of state dumps (what played since the previous dump).
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/SystemRegistry.h"

#include <memory>

namespace duskrun {

class AudioSystem : public EngineSystem {
public:
  explicit AudioSystem(const SystemConfig& config = {});
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem* current();

  AudioSource& music() { return *music_; }
  AudioSource& effects() { return *effects_; }
  AudioBackend& backend() { return *backend_; }
  // The silent back end when it is the one in use, else null.
  RecordingAudioBackend* recording() { return dynamic_cast<RecordingAudioBackend*>(backend_.get()); }
  nlohmann::json dumpSection();

private:
  void install();
  std::unique_ptr<AudioBackend> backend_;
  std::unique_ptr<AudioSource> music_;
  std::unique_ptr<AudioSource> effects_;
};

} // namespace duskrun
