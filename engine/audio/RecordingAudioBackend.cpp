/*
 * Logs each request and works out from clip lengths what would still be sounding. play and stop
 * both record an event and update the end times and flags that isPlaying compares with the
 * engine's unscaled clock. takeJson reads the same log from a mark, dumped_, which record shifts
 * when old events are dropped.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace duskrun {

const char* channelName(AudioChannel channel) { return channel == AudioChannel::Music ? "music" : "effects"; }

namespace {
// Unscaled time keeps sounds running out at real speed when the game is slowed or paused. With no
// engine the clock stays at 0, so a started sound of known length counts as playing until stopped.
double now() { return Engine::exists() ? Engine::current().time().unscaledTime : 0.0; }
std::int64_t frameNow() { return Engine::exists() ? Engine::current().time().frameCount : 0; }
} // namespace

void RecordingAudioBackend::record(AudioEvent event) {
  event.frame = frameNow();
  event.time = now();
  if (events_.size() >= kMaxEvents) {
    // Makes room for one more: with 4096 events held, drop is 1.
    const size_t drop = events_.size() - kMaxEvents + 1;
    events_.erase(events_.begin(), events_.begin() + static_cast<long>(drop));
    // The mark follows the events as they shift down: 4000 already dumped becomes 3999. If events
    // not yet dumped were dropped, it stops at 0 and the next dump starts at the oldest one left.
    dumped_ = dumped_ > drop ? dumped_ - drop : 0;
  }
  events_.push_back(std::move(event));
}

void RecordingAudioBackend::play(AudioChannel channel, const AudioClip& clip, bool loop) {
  AudioEvent e;
  e.kind = AudioEvent::Kind::Play;
  e.channel = channel;
  e.clip = clip.path();
  e.loop = loop;
  record(e);
  const double length = clip.lengthSeconds();
  if (channel == AudioChannel::Music) {
    musicPlaying_ = true;
    // A clip of unknown length has no end time to compare, so it is treated like a loop and plays
    // until stop or the next music.
    musicLoops_ = loop || length <= 0.0;
    musicEnds_ = now() + length;
  } else if (length > 0.0) {
    effectEnds_.push_back(now() + length);
  } else {
    // One such effect keeps the whole channel playing until stop clears the flag.
    effectsOfUnknownLength_ = true;
  }
}

void RecordingAudioBackend::stop(AudioChannel channel) {
  AudioEvent e;
  e.kind = AudioEvent::Kind::Stop;
  e.channel = channel;
  record(e);
  if (channel == AudioChannel::Music) {
    musicPlaying_ = false;
  } else {
    effectEnds_.clear();
    effectsOfUnknownLength_ = false;
  }
}

void RecordingAudioBackend::setVolume(AudioChannel channel, float volume) {
  AudioEvent e;
  e.kind = AudioEvent::Kind::Volume;
  e.channel = channel;
  e.volume = volume;
  record(e);
}

bool RecordingAudioBackend::isPlaying(AudioChannel channel) const {
  const double t = now();
  if (channel == AudioChannel::Music) return musicPlaying_ && (musicLoops_ || t < musicEnds_);
  return effectsOfUnknownLength_ || std::any_of(effectEnds_.begin(), effectEnds_.end(), [t](double end) { return t < end; });
}

nlohmann::json RecordingAudioBackend::takeJson() {
  nlohmann::json out = nlohmann::json::array();
  for (size_t i = dumped_; i < events_.size(); ++i) {
    const AudioEvent& e = events_[i];
    nlohmann::json j;
    j["frame"] = e.frame;
    j["time"] = e.time;
    j["source"] = channelName(e.channel);
    switch (e.kind) {
    case AudioEvent::Kind::Play:
      j["event"] = "play";
      j["clip"] = e.clip;
      if (e.loop) j["loop"] = true;
      break;
    case AudioEvent::Kind::Stop: j["event"] = "stop"; break;
    case AudioEvent::Kind::Volume:
      j["event"] = "volume";
      j["volume"] = e.volume;
      break;
    }
    out.push_back(std::move(j));
  }
  dumped_ = events_.size();
  return out;
}

} // namespace duskrun
