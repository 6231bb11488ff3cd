#include "tools/sfxgen/Voice.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace duskrun::sfxgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Square and saw edges alias badly at one sample per step; averaging a few inner
// steps per output sample keeps the retro edge without the whistle.
constexpr int kOversample = 4;

// xorshift32: small, and the same sequence on every platform for a seed.
class Noise {
public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits as 0..1, then -1..1.
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
  }

private:
  std::uint32_t state_;
};

// One-pole smoothing factor for a cut-off at `rate`.
double onePole(double cutoff, double rate) { return 1.0 - std::exp(-2.0 * kPi * cutoff / rate); }

} // namespace

std::vector<float> renderVoice(const Voice& v, int rate) {
  const auto count = static_cast<size_t>(std::max(0L, std::lround(v.length() * rate)));
  std::vector<float> out(count, 0.0f);
  if (count == 0 || rate <= 0) return out;

  const double inner = static_cast<double>(rate) * kOversample;
  const double nyquist = inner * 0.45;
  Noise noise(v.seed);
  std::array<float, 32> noiseTable{};
  for (float& n : noiseTable) n = noise.next();

  double frequency = 0, slide = 0, duty = 0, sinceRestart = 0;
  bool stepped = false, silent = false;
  auto restart = [&] {
    frequency = v.frequency;
    slide = v.slide;
    duty = v.duty;
    sinceRestart = 0;
    stepped = false;
    silent = false;
  };
  restart();

  double phase = 0;
  double low1 = 0, low2 = 0, highIn = 0, highOut = 0;
  const double lowK = v.lowPass > 0 ? onePole(v.lowPass, inner) : 1.0;
  const double highK = v.highPass > 0 ? std::exp(-2.0 * kPi * v.highPass / inner) : 0.0;
  const double attackEnd = v.attack, sustainEnd = v.attack + v.sustain, end = v.length();

  for (size_t i = 0; i < count; ++i) {
    double sum = 0;
    for (int k = 0; k < kOversample; ++k) {
      const double t = (static_cast<double>(i) * kOversample + k) / inner;
      if (v.repeat > 0 && sinceRestart >= v.repeat) restart();
      if (v.arpeggioTime > 0 && !stepped && sinceRestart >= v.arpeggioTime) {
        frequency *= std::exp2(v.arpeggioChange / 12.0);
        stepped = true;
      }
      frequency *= std::exp2(slide / inner);
      slide += v.deltaSlide / inner;
      if (v.minFrequency > 0 && frequency < v.minFrequency) silent = true;
      frequency = std::clamp(frequency, 1.0, nyquist);
      double pitch = frequency;
      if (v.vibratoDepth != 0 && v.vibratoSpeed > 0)
        pitch *= std::exp2(v.vibratoDepth / 12.0 * std::sin(2.0 * kPi * v.vibratoSpeed * t));
      duty = std::clamp(duty + v.dutySweep / inner, 0.02, 0.98);
      sinceRestart += 1.0 / inner;

      phase += std::min(pitch, nyquist) / inner;
      if (phase >= 1.0) {
        phase -= std::floor(phase);
        if (v.wave == Wave::Noise)
          for (float& n : noiseTable) n = noise.next();
      }
      double osc = 0;
      switch (v.wave) {
      // Centred on its own mean: a narrow pulse otherwise carries an offset that
      // every envelope turns into a thump.
      case Wave::Square: osc = (phase < duty ? 1.0 : -1.0) - (2.0 * duty - 1.0); break;
      case Wave::Saw: osc = 1.0 - 2.0 * phase; break;
      case Wave::Sine: osc = std::sin(2.0 * kPi * phase); break;
      case Wave::Triangle: osc = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase; break;
      case Wave::Noise: osc = noiseTable[static_cast<size_t>(phase * 32.0) & 31u]; break;
      }

      // The attack rises to where the sustain starts, punch and all, so the level never
      // steps.
      double level;
      if (t < attackEnd) level = t / attackEnd * (1.0 + v.punch);
      else if (t < sustainEnd) level = 1.0 + v.punch * (1.0 - (t - attackEnd) / v.sustain);
      else level = v.decay > 0 ? std::max(0.0, 1.0 - (t - sustainEnd) / v.decay) : 0.0;
      if (t >= end || silent) level = 0;

      double s = osc * level;
      // Two poles make the low-pass audible on noise without ringing.
      low1 += lowK * (s - low1);
      low2 += lowK * (low1 - low2);
      s = v.lowPass > 0 ? low2 : s;
      if (v.highPass > 0) {
        highOut = highK * (highOut + s - highIn);
        highIn = s;
        s = highOut;
      }
      sum += s;
    }
    // Not clamped: the mix is limited once, at the end, by turning it down as a whole.
    out[i] = static_cast<float>(sum / kOversample * v.volume);
  }
  return out;
}

} // namespace duskrun::sfxgen
