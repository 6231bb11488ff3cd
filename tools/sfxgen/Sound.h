#pragma once
// A sound effect: one or a few voices, each starting after its own delay, filling
// the listed slots of the game's effect table.
#include "tools/sfxgen/Voice.h"

#include <string>
#include <vector>

namespace duskrun::sfxgen {

inline constexpr int kSoundRate = 44100;

struct SoundLayer {
  double delay = 0.0; // s after the sound starts
  Voice voice;
};

struct Sound {
  std::string name;         // the file's stem; names the generated clip
  std::string group;        // the mix group whose loudness it keeps
  std::vector<int> indices; // effect-table slots this sound fills
  std::vector<SoundLayer> layers;

  double length() const;
};

// A mix whose peak would pass this is turned down as a whole: clipping would
// square off exactly the punches that make a hit read.
inline constexpr float kPeakCeiling = 0.9f;

// Narrow squares and lopsided envelopes leave the mix leaning to one side; a high-pass
// this low takes the lean away without touching anything audible.
inline constexpr double kDcBlockerHz = 20.0;

// Turns the samples down (never up) until the loudest is at most kPeakCeiling.
void limitPeak(std::vector<float>& samples);

// Removes the mix's offset (a one-pole high-pass at kDcBlockerHz). A `loop` is
// filtered as it plays, coming round from its own end, so the seam stays seamless.
void blockDc(std::vector<float>& samples, int rate, bool loop);

// Every layer mixed into one clip of round(length() * rate) samples, in floating
// point, its offset removed, then its peak limited: the one place level is cut.
std::vector<float> renderSound(const Sound& sound, int rate);

} // namespace duskrun::sfxgen
