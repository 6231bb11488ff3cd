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
  std::vector<int> indices; // effect-table slots this sound fills
  std::vector<SoundLayer> layers;

  double length() const;
};

// A mix whose peak would pass this is turned down as a whole: clipping would
// square off exactly the punches that make a hit read.
inline constexpr float kPeakCeiling = 0.9f;

// Turns the samples down (never up) until the loudest is at most kPeakCeiling.
void limitPeak(std::vector<float>& samples);

// Every layer mixed into one clip of round(length() * rate) samples, its peak limited.
std::vector<float> renderSound(const Sound& sound, int rate);

} // namespace duskrun::sfxgen
