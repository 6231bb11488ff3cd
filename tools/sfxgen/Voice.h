#pragma once
// One synthesised voice: an oscillator with a pitch that slides, wobbles and steps,
// shaped by an attack/sustain/decay envelope and two simple filters. Sound effects
// are one or a few of these; music plays them per note.
#include <cstdint>
#include <vector>

namespace duskrun::sfxgen {

enum class Wave { Square, Saw, Sine, Triangle, Noise };

// A voice that starts at full level clicks; this short rise is too quick to hear as
// a fade. Shorter attacks are refused for the same reason.
inline constexpr double kDefaultAttack = 0.0025; // s
inline constexpr double kShortestAttack = 0.001; // s

struct Voice {
  Wave wave = Wave::Square;
  double duty = 0.5;      // share of a square period spent high, 0.02..0.98
  double dutySweep = 0.0; // change of duty per second

  double attack = kDefaultAttack; // s, rising from silence to the sustain's start
  double sustain = 0.1; // s, at full level
  double punch = 0.0;   // extra level at the start of the sustain, fading to none
  double decay = 0.2;   // s, falling to silence

  double frequency = 440.0;   // Hz at the start
  double minFrequency = 0.0;  // Hz; a falling pitch goes silent below it (0: never)
  double slide = 0.0;         // octaves per second
  double deltaSlide = 0.0;    // octaves per second, per second
  double vibratoDepth = 0.0;  // semitones either way
  double vibratoSpeed = 0.0;  // Hz
  double arpeggioChange = 0.0; // semitones, applied once after arpeggioTime
  double arpeggioTime = 0.0;   // s; 0 leaves the pitch alone
  double lowPass = 0.0;        // Hz cut-off; 0 is off
  double highPass = 0.0;       // Hz cut-off; 0 is off
  double repeat = 0.0;         // s; restarts pitch, slide, arpeggio and duty (0: never)
  double volume = 0.5;
  std::uint32_t seed = 1;      // noise is the same every run for the same seed

  double length() const { return attack + sustain + decay; }
};

// The voice as samples at `rate` Hz, exactly round(length() * rate) of them; about
// -volume..volume, never clamped (a punch may pass it).
std::vector<float> renderVoice(const Voice& voice, int rate);

} // namespace duskrun::sfxgen
