#pragma once
// Plain measurements of rendered samples, so the sound tool's tests can check what
// a parameter does without anyone listening.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace duskrun::sfxgen::test {

// Pitch from sign changes between two times (seconds); good for square, saw and sine.
inline double pitchBetween(const std::vector<float>& s, int rate, double from, double to) {
  const auto a = static_cast<size_t>(from * rate), b = std::min(s.size(), static_cast<size_t>(to * rate));
  int crossings = 0;
  for (size_t i = a + 1; i < b; ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  return crossings / 2.0 / (static_cast<double>(b - a) / rate);
}

inline double rms(const std::vector<float>& s, size_t from = 0, size_t to = static_cast<size_t>(-1)) {
  to = std::min(to, s.size());
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Energy of the sample-to-sample change against the energy of the signal: near 0 for
// slow, smooth waves, near 2 for white noise. Falls when the highs are filtered out.
inline double brightness(const std::vector<float>& s) {
  double diff = 0, total = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    diff += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    total += double(s[i]) * s[i];
  }
  return total > 0 ? diff / total : 0.0;
}

// Share of non-silent samples that are positive, between two times.
inline double positiveShare(const std::vector<float>& s, int rate, double from, double to) {
  const auto a = static_cast<size_t>(from * rate), b = std::min(s.size(), static_cast<size_t>(to * rate));
  int positive = 0, sounding = 0;
  for (size_t i = a; i < b; ++i) {
    if (std::abs(s[i]) < 1e-4f) continue;
    ++sounding;
    if (s[i] > 0) ++positive;
  }
  return sounding ? double(positive) / sounding : 0.0;
}

inline float peak(const std::vector<float>& s, size_t from = 0, size_t to = static_cast<size_t>(-1)) {
  to = std::min(to, s.size());
  float p = 0;
  for (size_t i = from; i < to; ++i) p = std::max(p, std::abs(s[i]));
  return p;
}

} // namespace duskrun::sfxgen::test
