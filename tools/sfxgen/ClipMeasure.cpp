/*
 * Turns finished samples into the figures that the mix rules judge. The samples are first rounded
 * to 16-bit values, and peak, offset, edge levels and flat runs are read from those. A high-passed
 * copy feeds only the two loudness figures: the loudest window at any position, and the median of
 * windows laid end to end.
 */
#include "tools/sfxgen/ClipMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace duskrun::sfxgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// What the WAV writer stores, so a fresh render and a committed file measure alike.
std::int16_t quantise(float s) {
  // Clamping comes first because a louder sample would not fit in 16 bits. Full scale maps to
  // 32767 on both sides, so dividing by 32767 later gives exactly -1 to 1.
  return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
}

// A second-order Butterworth high-pass (the usual biquad recipe).
std::vector<double> highPass(const std::vector<double>& x, double cutoff, int rate) {
  const double w = 2.0 * kPi * cutoff / rate;
  const double alpha = std::sin(w) / (2.0 * std::sqrt(0.5));
  const double cw = std::cos(w);
  const double a0 = 1.0 + alpha;
  const double b0 = (1.0 + cw) / 2.0 / a0, b1 = -(1.0 + cw) / a0, b2 = b0;
  const double a1 = -2.0 * cw / a0, a2 = (1.0 - alpha) / a0;
  std::vector<double> y(x.size());
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    y[i] = b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x[i];
    y2 = y1;
    y1 = y[i];
  }
  return y;
}

// Takes ten times the logarithm because the input is already squared: 0.25 gives about -6 dB. Zero
// never reaches log10, which would return minus infinity.
double toDb(double meanSquare) {
  return meanSquare > 0 ? std::max(kSilenceDb, 10.0 * std::log10(meanSquare)) : kSilenceDb;
}

} // namespace

ClipMeasure measureClip(const std::vector<float>& samples, int rate, bool loop) {
  ClipMeasure m;
  m.loop = loop;
  if (samples.empty() || rate <= 0) return m;
  m.seconds = static_cast<double>(samples.size()) / rate;

  std::vector<std::int16_t> q(samples.size());
  std::vector<double> x(samples.size());
  double sum = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    q[i] = quantise(samples[i]);
    x[i] = q[i] / 32767.0;
    sum += x[i];
    m.peak = std::max(m.peak, std::abs(x[i]));
  }
  m.dc = sum / static_cast<double>(x.size());
  m.start = std::abs(x.front());
  m.end = std::abs(x.back());
  m.wrap = std::abs(x.back() - x.front());

  const auto flatFloor = static_cast<int>(kFlatLevel * 32767.0);
  for (size_t i = 0; i < q.size();) {
    size_t j = i + 1;
    while (j < q.size() && q[j] == q[i]) ++j;
    if (static_cast<int>(j - i) >= kFlatRun && std::abs(static_cast<int>(q[i])) >= flatFloor)
      m.flatTop += static_cast<int>(j - i);
    i = j;
  }

  // Energy of every window from a running sum; a clip shorter than one window is one
  // window of it and silence.
  const std::vector<double> y = highPass(x, kLoudnessHighPass, rate);
  const size_t window = std::max<size_t>(1, static_cast<size_t>(std::lround(kLoudnessWindow * rate)));
  std::vector<double> running(y.size() + 1, 0.0);
  for (size_t i = 0; i < y.size(); ++i) running[i + 1] = running[i] + y[i] * y[i];
  // A short clip leaves only position 0, and its energy is still divided by the full window: 441
  // samples at 44100 Hz, against a window of 2205, read about 7 dB lower than the same level held.
  const size_t last = y.size() > window ? y.size() - window : 0;
  double loudest = 0;
  for (size_t i = 0; i <= last; ++i)
    loudest = std::max(loudest, running[std::min(y.size(), i + window)] - running[i]);
  m.loudness = toDb(loudest / static_cast<double>(window));

  std::vector<double> windows;
  // A leftover shorter than a window is dropped here, so it cannot pull the median down.
  for (size_t i = 0; i + window <= y.size(); i += window) windows.push_back(running[i + window] - running[i]);
  if (windows.empty()) windows.push_back(loudest);
  // Partial sorting is enough for the median; an even count takes the upper middle one, index 2 of
  // 4.
  std::nth_element(windows.begin(), windows.begin() + static_cast<std::ptrdiff_t>(windows.size() / 2), windows.end());
  m.typical = toDb(windows[windows.size() / 2] / static_cast<double>(window));
  return m;
}

} // namespace duskrun::sfxgen
