#pragma once
// The silent back end: plays nothing and writes down every play, stop and volume
// change with the frame and time it happened, for tests and for state dumps.
#include "engine/audio/AudioBackend.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace duskrun {

struct AudioEvent {
  enum class Kind { Play, Stop, Volume };
  Kind kind = Kind::Play;
  AudioChannel channel = AudioChannel::Effects;
  std::string clip;
  bool loop = false;
  float volume = 1.0f;
  std::int64_t frame = 0;
  // Real (unscaled) seconds since the engine started.
  double time = 0.0;
};

class RecordingAudioBackend : public AudioBackend {
public:
  void play(AudioChannel channel, const AudioClip& clip, bool loop) override;
  void stop(AudioChannel channel) override;
  void setVolume(AudioChannel channel, float volume) override;
  bool isPlaying(AudioChannel channel) const override;

  const std::vector<AudioEvent>& events() const { return events_; }
  void clear() { events_.clear(); }
  // Events since the previous call, as JSON; the log keeps at most kMaxEvents.
  nlohmann::json takeJson();
  static constexpr size_t kMaxEvents = 4096;

private:
  void record(AudioEvent event);
  std::vector<AudioEvent> events_;
  size_t dumped_ = 0;
  bool musicPlaying_ = false;
  bool musicLoops_ = false;
  double musicEnds_ = 0.0;
  // End times of one-shots, to answer isPlaying.
  std::vector<double> effectEnds_;
  bool effectsOfUnknownLength_ = false;
};

} // namespace duskrun
