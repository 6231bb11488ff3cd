#pragma once
// 16-bit PCM mono RIFF/WAVE, the plainest file the mixer reads.
#include <optional>
#include <string>
#include <vector>

namespace duskrun::sfxgen {

// Samples in -1..1 (clamped) as the bytes of a complete .wav file.
std::string encodeWav(const std::vector<float>& samples, int rate);

struct DecodedWav {
  int rate = 0;
  std::vector<float> samples; // -1..1
};

// A file encodeWav wrote (16-bit PCM mono), read back so committed clips can be
// measured; nothing, with `why` set, for anything else.
std::optional<DecodedWav> decodeWav(const std::string& bytes, std::string& why);

} // namespace duskrun::sfxgen
