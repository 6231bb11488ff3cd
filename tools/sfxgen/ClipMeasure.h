#pragma once
// Figures of a finished clip that say whether it is clean and how loud it sits in the
// mix, measured the same way on a fresh render and on a committed file, so nobody has
// to listen to know that a sound clicks, leans to one side or drowns the hero.
#include <cstddef>
#include <vector>

namespace duskrun::sfxgen {

// The loudness measure: the RMS of the loudest window of this length after the
// high-pass below, in dB of full scale (a full-scale square is 0 dB, a full-scale
// sine -3 dB). A short clip counts as its window padded with silence, since a
// click that ends at once sounds quieter than a held note of the same level.
inline constexpr double kLoudnessWindow = 0.050; // s
// Rumble under this is felt more than heard and does not help a sound cut through.
inline constexpr double kLoudnessHighPass = 120.0; // Hz
// A clip that never rises above this many dB reads as silence.
inline constexpr double kSilenceDb = -120.0;

// A run of this many equal 16-bit samples, at least kFlatLevel of full scale, is a
// flattened top: nothing the synthesiser makes holds still that long (every mix ends
// in a DC blocker, which keeps even a square's plateau moving), so it was clipped.
inline constexpr int kFlatRun = 4;
inline constexpr double kFlatLevel = 0.25;

struct ClipMeasure {
  double seconds = 0;
  double peak = 0;       // largest magnitude, 0..1
  double dc = 0;         // the mean of every sample, in full-scale units (signed)
  bool loop = false;
  double start = 0;      // magnitude of the first sample
  double end = 0;        // magnitude of the last sample
  double wrap = 0;       // a loop's step from its last sample to its first
  int flatTop = 0;       // samples in flattened runs (see kFlatRun)
  double loudness = kSilenceDb; // dB of full scale (see kLoudnessWindow)
  double typical = kSilenceDb;  // median window's loudness: how loud a long piece mostly is
};

// A `loop` plays its start straight after its end, so what matters there is the step
// across that seam rather than silence at both ends.
ClipMeasure measureClip(const std::vector<float>& samples, int rate, bool loop = false);

} // namespace duskrun::sfxgen
