#pragma once
// One of the game's two sources: music (one clip at a time, looping as set) or
// effects (one-shots that overlap). Missing clips are silence.
#include "engine/audio/AudioBackend.h"

#include <memory>

namespace duskrun {

class AudioSource {
public:
  AudioSource(AudioBackend& backend, AudioChannel channel, bool loop);

  AudioChannel channel() const { return channel_; }
  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  void setClip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }
  bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }
  float volume() const { return volume_; }
  // Clamped to 0..1; applies to what is playing.
  void setVolume(float volume);

  // The source's own clip from its beginning (music replaces what played before).
  void play();
  void stop();
  // Effects: one more clip on top of what plays; music: as play() with this clip.
  void playOneShot(const std::shared_ptr<const AudioClip>& clip);
  bool isPlaying() const;

private:
  void start(const AudioClip& clip, bool loop);
  AudioBackend& backend_;
  AudioChannel channel_;
  std::shared_ptr<const AudioClip> clip_;
  bool loop_;
  float volume_ = 1.0f;
};

} // namespace duskrun
