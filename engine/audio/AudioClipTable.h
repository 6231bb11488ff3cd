#pragma once
// Clips by index from a content list:
//
//   {"type": "AudioClipTable", "clips": ["audio/music/title.wav", null, "audio/music/stage.wav"]}
//
// null keeps an index free. Bad entries are reported and held as empty slots, so the
// indices after them still mean what the list says.
#include "engine/audio/AudioClip.h"

#include <memory>
#include <string>
#include <vector>

namespace duskrun {

class AudioClipTable {
public:
  AudioClipTable() = default;
  static AudioClipTable load(const std::string& resourcePath, std::vector<std::string>* errors = nullptr);

  size_t size() const { return clips_.size(); }
  // Null (and a log line) when the index is outside the table or its slot is empty.
  std::shared_ptr<const AudioClip> at(int index) const;
  const std::string& source() const { return source_; }
  void add(std::shared_ptr<const AudioClip> clip) { clips_.push_back(std::move(clip)); }

private:
  std::string source_;
  std::vector<std::shared_ptr<const AudioClip>> clips_;
};

} // namespace duskrun
