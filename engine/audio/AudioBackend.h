#pragma once
// Where sound goes: the SDL_mixer device, or the silent back end that only writes
// down what played. The two sources call nothing else.
#include "engine/audio/AudioClip.h"

namespace duskrun {

enum class AudioChannel { Music, Effects };

const char* channelName(AudioChannel channel);

class AudioBackend {
public:
  virtual ~AudioBackend() = default;
  // Music: replaces what the music channel plays and starts from the beginning.
  // Effects: one more one-shot on top of those playing.
  virtual void play(AudioChannel channel, const AudioClip& clip, bool loop) = 0;
  // Music: stops it. Effects: cuts every one-shot still playing.
  virtual void stop(AudioChannel channel) = 0;
  // 0 to 1; applies to what is playing as well.
  virtual void setVolume(AudioChannel channel, float volume) = 0;
  virtual bool isPlaying(AudioChannel channel) const = 0;
};

} // namespace duskrun
