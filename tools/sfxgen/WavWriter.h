#pragma once
// 16-bit PCM mono RIFF/WAVE, the plainest file the mixer reads.
#include <string>
#include <vector>

namespace duskrun::sfxgen {

// Samples in -1..1 (clamped) as the bytes of a complete .wav file.
std::string encodeWav(const std::vector<float>& samples, int rate);

} // namespace duskrun::sfxgen
