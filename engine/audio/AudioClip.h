#pragma once
// A sound file in content/ ("audio/sfx/confirm.wav"), loaded once and shared. A clip
// whose file is missing still exists, so clip tables keep their indices; it plays
// as silence, and the miss is logged once when the clip is first asked for.
#include <memory>
#include <string>

namespace duskrun {

class AudioClip {
public:
  explicit AudioClip(std::string path);

  // The clip of a content file, from the cache.
  static std::shared_ptr<const AudioClip> get(const std::string& contentPath);
  static void clearCache();

  // As written in content ("audio/sfx/confirm.wav").
  const std::string& path() const { return path_; }
  // The file on disk.
  const std::string& file() const { return file_; }
  bool available() const { return available_; }
  // From the file's header for PCM WAV files; 0 when not known.
  double lengthSeconds() const { return length_; }

private:
  std::string path_;
  std::string file_;
  bool available_ = false;
  double length_ = 0.0;
};

} // namespace duskrun
