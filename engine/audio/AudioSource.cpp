/*
 * Keeps a channel's clip, loop flag and volume, and forwards playback to the back end, which must
 * outlive the source. Both ways of playing pass through start, which holds back clips without a
 * file.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"

#include <cmath>

namespace duskrun {

AudioSource::AudioSource(AudioBackend& backend, AudioChannel channel, bool loop)
    : backend_(backend), channel_(channel), loop_(loop) {}

void AudioSource::setVolume(float volume) {
  // A NaN would slip through comparisons in a clamp, so it is turned away first.
  if (std::isnan(volume)) {
    logWarning(channelName(channel_), " volume is not a number; kept at ", volume_);
    return;
  }
  volume_ = clamp01(volume);
  backend_.setVolume(channel_, volume_);
}

void AudioSource::start(const AudioClip& clip, bool loop) {
  if (!clip.available()) return; // said when the clip was loaded
  backend_.play(channel_, clip, loop);
}

void AudioSource::play() {
  if (!clip_) return;
  // Effects never loop, whatever loop_ says.
  start(*clip_, channel_ == AudioChannel::Music && loop_);
}

void AudioSource::stop() { backend_.stop(channel_); }

void AudioSource::playOneShot(const std::shared_ptr<const AudioClip>& clip) {
  if (!clip) return;
  if (channel_ == AudioChannel::Music) {
    // The clip is kept, so a later play() starts this one again.
    clip_ = clip;
    play();
    return;
  }
  start(*clip, false);
}

bool AudioSource::isPlaying() const { return backend_.isPlaying(channel_); }

} // namespace duskrun
