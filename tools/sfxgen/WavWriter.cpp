/*
 * Writes and reads 16-bit mono PCM sound as RIFF/WAVE bytes held in a string. encodeWav puts down
 * a fixed 44-byte header and then the samples, through helpers that store numbers low byte first;
 * decodeWav walks the chunks with the matching readers, needs the format chunk before the data
 * chunk, and stops at the first data chunk.
 */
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

std::uint32_t get32(const std::string& in, size_t at) {
  std::uint32_t v = 0;
  // Starts at the highest byte and shifts down to the lowest. Without the unsigned cast a byte of
  // 0x80 or more could sign-extend and spoil the bytes above it.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(in[at + static_cast<size_t>(i)]);
  return v;
}
std::uint16_t get16(const std::string& in, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(in[at]) | static_cast<unsigned char>(in[at + 1]) << 8);
}

} // namespace

std::string encodeWav(const std::vector<float>& samples, int rate) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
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
    // Clamping first keeps the product within 16 bits: 1.5 becomes 32767 and -1.5 becomes -32767.
    const auto q = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    put16(out, static_cast<std::uint16_t>(q));
  }
  return out;
}

std::optional<DecodedWav> decodeWav(const std::string& in, std::string& why) {
  if (in.size() < 12 || in.compare(0, 4, "RIFF") != 0 || in.compare(8, 4, "WAVE") != 0) {
    why = "not a RIFF/WAVE file";
    return std::nullopt;
  }
  DecodedWav out;
  bool format = false;
  // Chunks one after another, each padded to an even length.
  for (size_t at = 12; at + 8 <= in.size();) {
    const std::uint32_t size = get32(in, at + 4);
    const size_t body = at + 8;
    // The loop condition keeps body within the file, so this subtraction cannot wrap, as a sum
    // with a huge size might.
    if (size > in.size() - body) {
      why = "a chunk runs past the end of the file";
      return std::nullopt;
    }
    if (in.compare(at, 4, "fmt ") == 0 && size >= 16) {
      if (get16(in, body) != 1 || get16(in, body + 2) != 1 || get16(in, body + 14) != 16) {
        why = "not 16-bit PCM mono";
        return std::nullopt;
      }
      out.rate = static_cast<int>(get32(in, body + 4));
      format = true;
    } else if (in.compare(at, 4, "data") == 0) {
      if (!format) {
        why = "the samples come before their format";
        return std::nullopt;
      }
      out.samples.reserve(size / 2);
      for (size_t i = 0; i + 1 < size; i += 2)
        out.samples.push_back(static_cast<float>(static_cast<std::int16_t>(get16(in, body + i))) / 32767.0f);
      return out;
    }
    // An odd chunk has one pad byte that its size leaves out: size 5 moves on by 6.
    at = body + size + (size & 1u);
  }
  why = format ? "no samples" : "no format";
  return std::nullopt;
}

} // namespace duskrun::sfxgen
