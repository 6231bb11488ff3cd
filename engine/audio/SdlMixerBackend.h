#pragma once
// Sound through SDL_mixer: music on one reserved channel, looping as the source
// says; effects as one-shots on the other channels, so they overlap.
#include "engine/audio/AudioBackend.h"

#include <map>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace duskrun {

class SdlMixerBackend : public AudioBackend {
public:
  // Opens the audio device; null (after a log line) when there is none.
  static std::unique_ptr<SdlMixerBackend> open();
  ~SdlMixerBackend() override;

  void play(AudioChannel channel, const AudioClip& clip, bool loop) override;
  void stop(AudioChannel channel) override;
  void setVolume(AudioChannel channel, float volume) override;
  bool isPlaying(AudioChannel channel) const override;

  static constexpr int kChannels = 24;
  static constexpr int kMusicChannel = 0;

private:
  SdlMixerBackend() = default;
  Mix_Chunk* chunk(const AudioClip& clip);
  std::map<std::string, Mix_Chunk*> chunks_;
  // Files SDL_mixer could not read: said once, then silence.
  std::map<std::string, bool> failed_;
  float effectsVolume_ = 1.0f;
  bool ownsAudioSubsystem_ = false;
};

} // namespace duskrun
