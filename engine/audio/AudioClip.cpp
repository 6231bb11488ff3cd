/*
 * Turns a content path into a file under the content root, checks that it exists, and reads its
 * length from the WAV header without loading any samples. Requests go through get, which looks in
 * one map keyed by the path as written and builds a clip only when the path is new. Refused and
 * missing clips are kept there too, so a file added later is not noticed until clearCache.
 */
#include "engine/audio/AudioClip.h"

#include "engine/assets/Content.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>

namespace duskrun {
namespace {

std::map<std::string, std::shared_ptr<const AudioClip>>& cache() {
  static std::map<std::string, std::shared_ptr<const AudioClip>> clips;
  return clips;
}

std::uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }

// Length of a RIFF/WAVE file from its fmt and data chunks; 0 if it is not one.
double wavLength(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char header[12];
  if (!in.read(reinterpret_cast<char*>(header), 12) || std::memcmp(header, "RIFF", 4) || std::memcmp(header + 8, "WAVE", 4))
    return 0.0;
  std::uint32_t byteRate = 0;
  for (int guard = 0; guard < 64; ++guard) {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) return 0.0;
    const std::uint32_t size = le32(chunk + 4);
    if (!std::memcmp(chunk, "fmt ", 4)) {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return 0.0;
      byteRate = le32(fmt + 8);
      // RIFF chunks are padded to an even size. With 16 bytes already read, a size of 18 skips 2
      // more; 17 also skips 2, the last byte and its pad.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (!std::memcmp(chunk, "data", 4)) {
      // Needs the fmt chunk to have come first. 88200 data bytes at 44100 bytes per second give
      // 2.0 seconds.
      return byteRate ? static_cast<double>(size) / byteRate : 0.0;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return 0.0;
}

} // namespace

AudioClip::AudioClip(std::string path) : path_(std::move(path)) {
  // Two dots in a row refuse a path wherever they stand, so "a..b.wav" fails as "../b.wav" does;
  // file_ then stays empty.
  const bool safe = !path_.empty() && path_.front() != '/' && path_.find("..") == std::string::npos;
  if (!safe) {
    logError("audio clip \"", path_, "\": not a path inside the content folder; it plays as silence");
    return;
  }
  file_ = (Content::instance().root() / path_).string();
  std::error_code ec;
  available_ = std::filesystem::is_regular_file(file_, ec);
  if (!available_) {
    logWarning("audio clip ", file_, " is missing; it plays as silence");
    return;
  }
  length_ = wavLength(file_);
}

std::shared_ptr<const AudioClip> AudioClip::get(const std::string& contentPath) {
  auto& clips = cache();
  if (auto it = clips.find(contentPath); it != clips.end()) return it->second;
  auto clip = std::make_shared<const AudioClip>(contentPath);
  clips[contentPath] = clip;
  return clip;
}

// Clips still held elsewhere live on through their shared_ptr; the next get builds a new object.
void AudioClip::clearCache() { cache().clear(); }

} // namespace duskrun
