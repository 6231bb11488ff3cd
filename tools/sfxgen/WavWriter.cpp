#include "tools/sfxgen/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace duskrun::sfxgen {
namespace {

void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xffff));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

} // namespace

std::string encodeWav(const std::vector<float>& samples, int rate) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1); // PCM
  put16(out, 1); // mono
  put32(out, static_cast<std::uint32_t>(rate));
  put32(out, static_cast<std::uint32_t>(rate) * 2); // bytes per second
  put16(out, 2);                                   // bytes per frame
  put16(out, 16);                                  // bits per sample
  out += "data";
  put32(out, dataBytes);
  for (float s : samples) {
    const auto q = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    put16(out, static_cast<std::uint16_t>(q));
  }
  return out;
}

} // namespace duskrun::sfxgen
