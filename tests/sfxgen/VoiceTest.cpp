/*
 * Renders voices and layered sounds at one sample rate and measures the samples: length, pitch,
 * level, balance around zero and spectrum. Most voice tests start from a plain full-level tone and
 * change a few parameters, so a failure points at those parameters. The sound tests then mix
 * voices as layers and check the limiter and the clip's ends. The last test encodes samples as a
 * WAV file and reads the header back byte by byte.
 */
#include "tests/sfxgen/SfxgenMeasures.h"
#include "tools/sfxgen/ClipMeasure.h"
#include "tools/sfxgen/Sound.h"
#include "tools/sfxgen/Voice.h"
#include "tools/sfxgen/WavWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace duskrun::sfxgen {
namespace {

using namespace test;
constexpr int kRate = 44100;

// With attack and decay at zero the voice lasts exactly `seconds` and stands at full level from
// its first sample. The zero attack matters: a default Voice has a short rise, which would blur
// measurements taken at the start.
Voice steady(Wave wave, double frequency, double seconds = 0.4) {
  Voice v;
  v.wave = wave;
  v.frequency = frequency;
  v.attack = 0;
  v.sustain = seconds;
  v.decay = 0;
  v.volume = 1.0;
  return v;
}

TEST(Voice, SameParametersMakeTheSameSamples) {
  Voice v = steady(Wave::Noise, 800);
  v.slide = -1.5;
  v.vibratoDepth = 1;
  v.vibratoSpeed = 9;
  v.lowPass = 3000;
  v.seed = 77;
  EXPECT_EQ(renderVoice(v, kRate), renderVoice(v, kRate));
  Voice other = v;
  // Noise is repeatable because it comes from the seed, so a neighbouring seed has to give
  // different samples.
  other.seed = 78;
  EXPECT_NE(renderVoice(v, kRate), renderVoice(other, kRate)) << "the seed must change the noise";
}

TEST(Voice, LengthIsTheEnvelopeAndItStartsAndEndsQuiet) {
  struct Case {
    double attack, sustain, decay;
  };
  // The last case catches rounding stage by stage: 0.0123, 0.0456 and 0.0789 s round to 542 + 2011
  // + 3479 = 6032 samples, while their sum, 0.1368 s, rounds to 6033.
  const Case cases[] = {{0, 0.1, 0}, {0.05, 0.1, 0.2}, {0.01, 0, 0.3}, {0.3, 0, 0}, {0, 0, 0}, {0.0123, 0.0456, 0.0789}};
  for (const Case& c : cases) {
    Voice v = steady(Wave::Square, 300);
    v.attack = c.attack;
    v.sustain = c.sustain;
    v.decay = c.decay;
    const auto samples = renderVoice(v, kRate);
    SCOPED_TRACE(testing::Message() << c.attack << "/" << c.sustain << "/" << c.decay);
    EXPECT_EQ(samples.size(), static_cast<size_t>(std::lround((c.attack + c.sustain + c.decay) * kRate)));
    // The all-zero case has no samples, and size() - 20 below would wrap around to a huge index.
    if (samples.empty()) continue;
    if (c.attack > 0) {
      EXPECT_LT(peak(samples, 0, 20), 0.05f) << "an attack rises from silence";
    }
    if (c.decay > 0) {
      EXPECT_LT(peak(samples, samples.size() - 20), 0.05f) << "a decay falls to silence";
    }
  }
}

TEST(Voice, PunchLiftsTheStartOfTheSustain) {
  Voice v = steady(Wave::Square, 200, 0.2);
  v.volume = 0.3;
  v.punch = 1.0;
  const auto samples = renderVoice(v, kRate);
  // A punch of 1 should nearly double the 0.3 volume at the start, hence 0.55, and be gone by the
  // end, hence 0.35.
  EXPECT_GT(peak(samples, 0, 400), 0.55f);
  EXPECT_LT(peak(samples, samples.size() - 400), 0.35f);
}

// What each parameter is for, measured on the samples it makes.
TEST(Voice, ParametersDoWhatTheirNamesSay) {
  // `tune` changes a 400 Hz square of 0.4 s; `holds` measures the result and writes its figures
  // into `detail`, so a failure shows the numbers and not just false. Both are plain function
  // pointers, so the lambdas can't capture.
  struct Case {
    const char* what;
    void (*tune)(Voice&);
    bool (*holds)(const std::vector<float>&, std::string& detail);
  };
  const Case cases[] = {
      {"a positive slide raises the pitch", [](Voice& v) { v.slide = 2; },
       [](const std::vector<float>& s, std::string& d) {
         // The windows lie 0.3 s apart, so a slide of 2 octaves a second moves the pitch 0.6
         // octave between them, a ratio of about 1.52. That is just over the 1.5 asked for, so
         // moving a window breaks the check.
         const double early = pitchBetween(s, kRate, 0, 0.1), late = pitchBetween(s, kRate, 0.3, 0.4);
         d = std::to_string(early) + " -> " + std::to_string(late);
         return late > early * 1.5;
       }},
      {"a negative slide lowers it", [](Voice& v) { v.slide = -2; },
       [](const std::vector<float>& s, std::string& d) {
         const double early = pitchBetween(s, kRate, 0, 0.1), late = pitchBetween(s, kRate, 0.3, 0.4);
         d = std::to_string(early) + " -> " + std::to_string(late);
         return late < early / 1.5;
       }},
      {"a delta slide turns a rising pitch around", [](Voice& v) { v.slide = 6, v.deltaSlide = -40; },
       [](const std::vector<float>& s, std::string& d) {
         // A slide of 6 that loses 40 a second reaches zero at 0.15 s, the centre of the middle
         // window. The pitch peaks there and has fallen below its start by the last window.
         const double start = pitchBetween(s, kRate, 0, 0.03), middle = pitchBetween(s, kRate, 0.13, 0.17),
                      end = pitchBetween(s, kRate, 0.35, 0.4);
         d = std::to_string(start) + " -> " + std::to_string(middle) + " -> " + std::to_string(end);
         return middle > start * 1.15 && end < middle / 1.5;
       }},
      {"an arpeggio of +12 doubles the pitch after its time", [](Voice& v) { v.arpeggioChange = 12, v.arpeggioTime = 0.2; },
       [](const std::vector<float>& s, std::string& d) {
         // Both windows keep 0.02 s away from the step at 0.2 s, so neither mixes the two pitches.
         const double before = pitchBetween(s, kRate, 0.02, 0.18), after = pitchBetween(s, kRate, 0.22, 0.38);
         d = std::to_string(before) + " -> " + std::to_string(after);
         return std::abs(before - 400) < 10 && std::abs(after / before - 2.0) < 0.05;
       }},
      {"an arpeggio of -7 steps down a fifth", [](Voice& v) { v.arpeggioChange = -7, v.arpeggioTime = 0.2; },
       [](const std::vector<float>& s, std::string& d) {
         const double before = pitchBetween(s, kRate, 0.02, 0.18), after = pitchBetween(s, kRate, 0.22, 0.38);
         d = std::to_string(before) + " -> " + std::to_string(after);
         // Seven semitones down is a factor of 2^(-7/12), about 0.667, taking 400 Hz to about 267
         // Hz.
         return std::abs(after / before - std::exp2(-7 / 12.0)) < 0.03;
       }},
      {"repeat restarts the slide", [](Voice& v) { v.slide = 8, v.repeat = 0.2; },
       [](const std::vector<float>& s, std::string& d) {
         // The first and second windows sit at the same place in two successive 0.2 s rounds, so
         // their pitches must agree. The late one is 0.15 s into the first round, 1.2 octaves
         // higher at 8 octaves a second.
         const double first = pitchBetween(s, kRate, 0, 0.05), second = pitchBetween(s, kRate, 0.2, 0.25),
                      late = pitchBetween(s, kRate, 0.15, 0.2);
         d = std::to_string(first) + " / " + std::to_string(late) + " / " + std::to_string(second);
         return std::abs(second - first) < first * 0.1 && late > first * 1.8;
       }},
      {"vibrato wobbles the pitch both ways", [](Voice& v) { v.vibratoDepth = 3, v.vibratoSpeed = 5; },
       [](const std::vector<float>& s, std::string& d) {
         // One vibrato period is 0.2 s: a quarter at the top, three quarters at the bottom.
         const double high = pitchBetween(s, kRate, 0.03, 0.07), low = pitchBetween(s, kRate, 0.13, 0.17);
         d = std::to_string(high) + " / " + std::to_string(low);
         // Three semitones either way from 400 Hz would be about 476 and 336 Hz; the bounds sit
         // inside that because each window averages over part of the swing.
         return high > 440 && low < 365;
       }},
      {"a duty sweep widens the high part of a square", [](Voice& v) { v.duty = 0.1, v.dutySweep = 2; },
       [](const std::vector<float>& s, std::string& d) {
         // The duty grows by 2 a second from 0.1, so it averages about 0.15 in the first window
         // and 0.75 in the second.
         const double early = positiveShare(s, kRate, 0, 0.05), late = positiveShare(s, kRate, 0.3, 0.35);
         d = std::to_string(early) + " -> " + std::to_string(late);
         return early < 0.2 && late > 0.6;
       }},
      {"below its minimum frequency a falling sound goes silent", [](Voice& v) { v.slide = -8, v.minFrequency = 100; },
       [](const std::vector<float>& s, std::string& d) {
         // 400 Hz reaches 100 Hz after two octaves, a quarter of a second.
         d = std::to_string(peak(s, 0, kRate / 10)) + " then " + std::to_string(peak(s, kRate * 3 / 10));
         // The second check starts at 0.3 s, 0.05 s after the crossing, and compares with exactly
         // zero: the sound must stop, not merely fade.
         return peak(s, 0, kRate / 10) > 0.5f && peak(s, kRate * 3 / 10) == 0.0f;
       }},
  };
  for (const Case& c : cases) {
    Voice v = steady(Wave::Square, 400);
    c.tune(v);
    std::string detail;
    EXPECT_TRUE(c.holds(renderVoice(v, kRate), detail)) << c.what << ": " << detail;
  }
}

TEST(Voice, FiltersTakeAwayTheirSideOfTheSpectrum) {
  Voice noise = steady(Wave::Noise, 2000);
  const double open = brightness(renderVoice(noise, kRate));
  noise.lowPass = 800;
  const double filtered = brightness(renderVoice(noise, kRate));
  EXPECT_LT(filtered, open / 10) << open << " vs " << filtered;

  Voice hum = steady(Wave::Sine, 100);
  // The first tenth of a second is left out of both levels, so the onset doesn't count towards the
  // comparison.
  const double full = rms(renderVoice(hum, kRate), kRate / 10);
  hum.highPass = 3000;
  const double thinned = rms(renderVoice(hum, kRate), kRate / 10);
  EXPECT_LT(thinned, full / 10) << full << " vs " << thinned;
}

TEST(Voice, EveryWaveSoundsAtItsPitch) {
  // Noise has no pitch to measure, so it is left out of this loop and checked by its brightness
  // alone. The 0.3 floor lies well under the rms of any full-scale wave here: 1 for a square, 0.71
  // for a sine, 0.58 for a saw or triangle.
  for (Wave wave : {Wave::Square, Wave::Saw, Wave::Sine, Wave::Triangle}) {
    const auto samples = renderVoice(steady(wave, 250), kRate);
    EXPECT_NEAR(pitchBetween(samples, kRate, 0.05, 0.35), 250, 5) << static_cast<int>(wave);
    EXPECT_GT(rms(samples), 0.3);
  }
  EXPECT_GT(brightness(renderVoice(steady(Wave::Noise, 1000), kRate)), 0.5);
}

double mean(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += v;
  // An empty clip counts as centred, which also avoids dividing by zero.
  return s.empty() ? 0.0 : sum / double(s.size());
}

// An oscillator that leans to one side turns every envelope into a thump and eats
// the headroom the limiter has to share out.
TEST(Voice, NoiseAndNarrowSquaresSitOnZero) {
  struct Case {
    Wave wave;
    double frequency, duty;
  };
  // A square switching between +1 and -1 at duty 0.1 would average -0.8, and at 0.75 it would
  // average +0.5, so these cases fail unless the oscillator takes the offset out.
  const Case cases[] = {{Wave::Noise, 300, 0.5}, {Wave::Noise, 5000, 0.5}, {Wave::Square, 440, 0.1},
                        {Wave::Square, 988, 0.125}, {Wave::Square, 200, 0.75}};
  for (const Case& c : cases) {
    // A full second gives the 300 Hz noise enough steps to average out, and it fills the 0 to 1 s
    // window of positiveShare below.
    Voice v = steady(c.wave, c.frequency, 1.0);
    v.duty = c.duty;
    const auto samples = renderVoice(v, kRate);
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.wave) << " at " << c.frequency << " Hz, duty " << c.duty);
    EXPECT_NEAR(mean(samples), 0.0, 0.01);
    if (c.wave == Wave::Noise) {
      EXPECT_LE(peak(samples), 1.0f) << "noise spans -1..1";
      EXPECT_NEAR(positiveShare(samples, kRate, 0, 1), 0.5, 0.05);
    }
  }
}

TEST(Voice, StartsWithAShortRiseUnlessGivenOne) {
  Voice v = steady(Wave::Square, 300, 0.1);
  // Puts back the default rise that steady() removes.
  v.attack = Voice{}.attack;
  const auto samples = renderVoice(v, kRate);
  EXPECT_LT(std::abs(samples[0]), 0.01f) << "an instant start clicks";
  // The first index surely past the rise: the cast drops the fraction, and the 2 makes up for it.
  const auto risen = static_cast<size_t>(kDefaultAttack * kRate) + 2;
  EXPECT_GT(peak(samples, risen, risen + 200), 0.9f) << "and the rise is short: " << kDefaultAttack << " s";
  EXPECT_LT(peak(samples, 0, risen / 2), 0.6f);
}

// A layer may pass full scale on its own; only the finished mix is turned down, as a
// whole, so peaks keep their shape instead of being squared off.
TEST(Sound, LoudLayersAreTurnedDownTogetherNeverClipped) {
  // Noise at full volume with punch passes 1.0 by itself, so the mix below is certain to need
  // turning down.
  Voice hit = steady(Wave::Noise, 900, 0.05);
  hit.punch = 1.0;
  hit.decay = 0.1;
  EXPECT_GT(peak(renderVoice(hit, kRate)), 1.2f) << "a voice is not clamped";
  Sound sound;
  sound.layers.push_back({0.0, hit});
  sound.layers.push_back({0.0, steady(Wave::Sine, 90, 0.1)});
  const auto samples = renderSound(sound, kRate);
  const ClipMeasure m = measureClip(samples, kRate);
  // Scaling the whole mix puts its highest sample right on the ceiling and leaves no run of equal
  // peaks. Clamping would meet the peak check too, but fail this one.
  EXPECT_EQ(m.flatTop, 0);
  EXPECT_NEAR(m.peak, kPeakCeiling, 1e-3);
}

// What the sound tool holds every shipped clip to, for the kinds of sound that broke it.
TEST(Sound, EveryMixIsCentredAndQuietAtBothEnds) {
  // Unlike steady(), this leaves the attack at its default, because the short rise is what makes
  // the start quiet enough for the check below.
  auto voice = [](Wave wave, double hz, double duty, double sustain, double decay, double volume) {
    Voice v;
    v.wave = wave;
    v.frequency = hz;
    v.duty = duty;
    v.sustain = sustain;
    v.decay = decay;
    v.volume = volume;
    return v;
  };
  struct Case {
    const char* what;
    std::vector<SoundLayer> layers;
  };
  const Case cases[] = {
      {"a narrow blip", {{0, voice(Wave::Square, 988, 0.125, 0.04, 0.07, 0.3)}}},
      {"a narrow chirp with a long tail", {{0, voice(Wave::Square, 260, 0.25, 0.05, 0.5, 0.5)}}},
      {"a noise crash", {{0, voice(Wave::Noise, 1100, 0.5, 0.12, 0.12, 0.5)}}},
      {"a boom under a late blip",
       {{0, voice(Wave::Noise, 160, 0.5, 0.1, 0.45, 0.9)}, {0.2, voice(Wave::Square, 700, 0.1, 0.05, 0.1, 0.4)}}},
  };
  for (const Case& c : cases) {
    Sound sound;
    sound.layers = c.layers;
    const ClipMeasure m = measureClip(renderSound(sound, kRate), kRate);
    SCOPED_TRACE(c.what);
    EXPECT_LT(std::abs(m.dc), 0.01);
    EXPECT_LT(m.start, 0.01);
    EXPECT_LT(m.end, 0.01);
    EXPECT_EQ(m.flatTop, 0);
  }
}

TEST(Sound, LayersStartAtTheirDelayAndTheMixIsLimited) {
  Sound sound;
  // The last two layers coincide and double each other, so they set the gain for the whole mix.
  // The first, alone at its time, should end at about half the ceiling.
  sound.layers.push_back({0.0, steady(Wave::Square, 300, 0.1)});
  sound.layers.push_back({0.2, steady(Wave::Square, 300, 0.1)});
  sound.layers.push_back({0.2, steady(Wave::Square, 300, 0.1)});
  const auto samples = renderSound(sound, kRate);
  EXPECT_EQ(samples.size(), static_cast<size_t>(std::lround(0.3 * kRate)));
  // The gap runs from 0.1 to 0.2 s; ten samples are skipped at either end.
  EXPECT_LT(peak(samples, kRate / 10 + 10, kRate * 2 / 10 - 10), 0.05f) << "the gap between the layers is silent";
  EXPECT_LE(peak(samples), kPeakCeiling + 1e-6f);
  EXPECT_GT(peak(samples, 0, kRate / 10), 0.2f) << "the quiet part is turned down with the loud, not dropped";
}

// memcpy reads at any offset without alignment trouble. The bytes are taken in host order, which
// matches WAV's little-endian fields on a little-endian machine.
std::uint32_t u32(const std::string& b, size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
std::uint16_t u16(const std::string& b, size_t at) {
  std::uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

TEST(WavWriter, HeaderDescribesSixteenBitMonoAndSamplesAreClamped) {
  const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.5f, -2.0f};
  const std::string wav = encodeWav(samples, 22050);
  // Fatal on purpose: the reads below go to fixed offsets and would run past the end of a shorter
  // string.
  ASSERT_EQ(wav.size(), 44u + 2 * samples.size());
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(wav, 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(wav, 16), 16u);
  EXPECT_EQ(u16(wav, 20), 1u) << "PCM";
  EXPECT_EQ(u16(wav, 22), 1u) << "mono";
  EXPECT_EQ(u32(wav, 24), 22050u);
  EXPECT_EQ(u32(wav, 28), 44100u) << "bytes per second";
  EXPECT_EQ(u16(wav, 32), 2u);
  EXPECT_EQ(u16(wav, 34), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(u32(wav, 40), 2 * samples.size());
  // Full scale is 32767 both ways: 0.5 gives 16383.5, which rounds away from zero to 16384, and
  // -2.0 is clamped to -1, giving -32767 and not -32768.
  const std::int16_t expected[] = {0, 16384, -16384, 32767, -32767};
  for (size_t i = 0; i < samples.size(); ++i)
    EXPECT_EQ(static_cast<std::int16_t>(u16(wav, 44 + 2 * i)), expected[i]) << i;
}

} // namespace
} // namespace duskrun::sfxgen
