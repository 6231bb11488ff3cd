/*
 * Builds a clip by adding each rendered layer into a shared buffer at its delay, then runs two
 * in-place passes over the mix. The offset filter goes first because it can change the peak that
 * the limiter measures.
 */
#include "tools/sfxgen/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace duskrun::sfxgen {

double Sound::length() const {
  double end = 0;
  for (const auto& layer : layers) end = std::max(end, layer.delay + layer.voice.length());
  return end;
}

std::vector<float> renderSound(const Sound& sound, int rate) {
  std::vector<float> mix(static_cast<size_t>(std::max(0L, std::lround(sound.length() * rate))), 0.0f);
  for (const auto& layer : sound.layers) {
    const auto start = static_cast<size_t>(std::lround(layer.delay * rate));
    const std::vector<float> samples = renderVoice(layer.voice, rate);
    // Delay and voice length round separately, so a layer may overrun the mix: 10.5 and 10.5
    // samples round to 11 each, 22 against 21. The bound drops the excess.
    for (size_t i = 0; i < samples.size() && start + i < mix.size(); ++i) mix[start + i] += samples[i];
  }
  blockDc(mix, rate, false);
  limitPeak(mix);
  return mix;
}

void blockDc(std::vector<float>& samples, int rate, bool loop) {
  if (samples.empty() || rate <= 0) return;
  const double r = std::exp(-2.0 * 3.14159265358979323846 * kDcBlockerHz / rate);
  double previousIn = 0, previousOut = 0;
  auto step = [&](double x) {
    // A steady input cancels itself in the difference, leaving only the previous output, which
    // shrinks by r each sample.
    previousOut = x - previousIn + r * previousOut;
    previousIn = x;
    return previousOut;
  };
  // One pass over the loop first settles the filter as it will be when the loop
  // comes round again (its memory is a few hundredths of a second).
  if (loop)
    for (float s : samples) step(s);
  for (float& s : samples) s = static_cast<float>(step(s));
}

void limitPeak(std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  // Silence also leaves here, before the division by a zero peak.
  if (peak <= kPeakCeiling) return;
  const float scale = kPeakCeiling / peak;
  for (float& s : samples) s *= scale;
}

} // namespace duskrun::sfxgen
