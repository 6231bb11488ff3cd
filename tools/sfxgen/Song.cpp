/*
 * Lays notes on a step grid, renders each as its own voice and adds it into one mix buffer. Each
 * sample position is rounded from the note's absolute step, so rounding errors do not pile up
 * along the piece.
 */
#include "tools/sfxgen/Song.h"

#include "tools/sfxgen/Sound.h"

#include <algorithm>
#include <cmath>

namespace duskrun::sfxgen {

int Song::steps() const {
  int longest = 0;
  for (const auto& channel : channels) longest = std::max(longest, channel.steps);
  return longest;
}

std::optional<double> noteFrequency(const std::string& name) {
  // Counted from C, where the octave number changes, so A and B sit at 9 and 11.
  static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
  if (name.size() < 2 || name.size() > 3 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
  int semitone = kSemitone[name[0] - 'A'];
  size_t at = 1;
  if (name.size() == 3) {
    if (name[1] == '#') ++semitone;
    else if (name[1] == 'b') --semitone;
    else return std::nullopt;
    at = 2;
  }
  if (name[at] < '0' || name[at] > '8') return std::nullopt;
  // MIDI numbering: C4 is 12 * 5 + 0 = 60 and A4 is 69. Cb4 gives 59, the same as B3.
  const int midi = 12 * (name[at] - '0' + 1) + semitone;
  return 440.0 * std::exp2((midi - 69) / 12.0);
}

std::vector<float> renderSong(const Song& song) {
  const double step = song.stepSeconds();
  const int total = song.steps();
  std::vector<float> mix(static_cast<size_t>(std::lround(total * step * song.rate)), 0.0f);
  const size_t loopLength = mix.size();
  for (const auto& channel : song.channels) {
    // A channel of zero steps would never advance the pass loop below.
    if (channel.steps <= 0 || channel.instrument >= song.instruments.size()) continue;
    const Instrument& instrument = song.instruments[channel.instrument];
    for (int pass = 0; pass * channel.steps < total; ++pass) {
      for (const Note& note : channel.notes) {
        const int start = pass * channel.steps + note.step;
        // Cuts the last repeat at the piece's end; stopping at the first late note relies on notes
        // being in step order.
        if (start >= total) break;
        Voice voice = instrument.voice;
        voice.frequency = note.frequency;
        // The attack counts towards the held time: at 0.125 s a step, 4 steps with gate 0.5 and
        // attack 0.05 leave 0.2 s of sustain.
        voice.sustain = std::max(0.0, note.length * step * instrument.gate - voice.attack);
        if (instrument.maxSustain >= 0) voice.sustain = std::min(voice.sustain, instrument.maxSustain);
        const std::vector<float> samples = renderVoice(voice, song.rate);
        const auto offset = static_cast<size_t>(std::lround(start * step * song.rate));
        for (size_t i = 0; i < samples.size(); ++i) {
          size_t at = offset + i;
          if (at >= loopLength) {
            // Taking the remainder lets a tail longer than the loop wrap several times.
            if (song.loop && loopLength > 0) at %= loopLength;
            else if (at >= mix.size()) mix.resize(at + 1, 0.0f);
          }
          mix[at] += static_cast<float>(samples[i] * channel.volume);
        }
      }
    }
  }
  blockDc(mix, song.rate, song.loop);
  limitPeak(mix);
  for (float& s : mix) s = static_cast<float>(s * song.volume);
  return mix;
}

} // namespace duskrun::sfxgen
