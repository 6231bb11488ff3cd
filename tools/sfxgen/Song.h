#pragma once
// A piece of music: a few monophonic channels, each playing its instrument (a voice
// whose pitch and sustain come from the notes) through a sequence of note patterns.
#include "tools/sfxgen/Voice.h"

#include <optional>
#include <string>
#include <vector>

namespace duskrun::sfxgen {

struct Instrument {
  Voice voice;             // its frequency and sustain are set per note
  double gate = 1.0;       // share of a note's length it is held before the decay
  double maxSustain = -1;  // s; caps the hold for plucked sounds (negative: no cap)
};

struct Note {
  int step = 0;   // from the channel's start
  int length = 1; // steps
  double frequency = 0;
};

struct Channel {
  size_t instrument = 0;
  double volume = 1.0;
  std::vector<Note> notes;
  int steps = 0; // the length of one pass through its sequence
};

struct Song {
  std::string name;
  std::string group = "music"; // the mix group whose loudness it keeps
  int index = 0;
  int rate = 22050;
  double tempo = 120;   // beats per minute
  int stepsPerBeat = 4;
  // A loop ends exactly on its last step and the ringing of its last notes is laid
  // over its start, so the mixer's loop is seamless; a sting keeps its tail instead.
  bool loop = true;
  double volume = 1.0; // 0..1, after the mix is limited: how loud it sits under the effects
  std::vector<Instrument> instruments;
  std::vector<Channel> channels; // shorter channels repeat until the longest ends

  double stepSeconds() const { return 60.0 / tempo / stepsPerBeat; }
  int steps() const;
};

// "A4" → 440 Hz; "C#3", "Bb2". Nothing when the text is not a note name.
std::optional<double> noteFrequency(const std::string& name);

// The whole piece, mixed in floating point, its offset removed and its peak limited,
// then turned down to the song's volume.
std::vector<float> renderSong(const Song& song);

} // namespace duskrun::sfxgen
