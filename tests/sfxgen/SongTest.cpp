/*
 * Builds small songs from JSON text, renders them and checks the samples by length, pitch, peak
 * and level. The helper wraps the parts a test cares about in a fixed header, so places in a song
 * can be written as sample counts: step n starts at sample n * 1000. Windows meant to be silent
 * begin about a hundred samples after a note ends, which gives its edge time to die away.
 */
#include "tests/sfxgen/SfxgenMeasures.h"
#include "tools/sfxgen/AudioParser.h"
#include "tools/sfxgen/Song.h"

#include <gtest/gtest.h>

#include <string>

namespace duskrun::sfxgen {
namespace {

using namespace test;

// A note cut off at full level leaves the offset filter a faint tail: far under
// hearing, but not exactly nothing.
constexpr float kRestFloor = 0.02f;

// 120 bpm, 4 steps a beat: a step is 0.125 s; at 8000 Hz that is 1000 samples.
Song song(const std::string& patterns, const std::string& channels, bool loop = true,
          const std::string& instrument = R"({"wave": "square", "volume": 1, "envelope": {"decay": 0}})") {
  // Patterns, channels and instrument are spliced in as raw text, so each must already be complete
  // JSON.
  const std::string text = R"({"index": 0, "tempo": 120, "samplerate": 8000, "volume": 1, "loop": )" +
                           std::string(loop ? "true" : "false") + R"(, "instruments": {"i": )" + instrument +
                           R"(}, "patterns": )" + patterns + R"(, "channels": )" + channels + "}";
  Diagnostics errors;
  auto parsed = parseSong(text, "t", "t.json", errors);
  // ASSERT_TRUE needs a function returning void, so a failed parse is reported here and an empty
  // song goes back instead of a dereferenced empty result.
  EXPECT_TRUE(parsed) << (errors.empty() ? "" : errors[0].text());
  return parsed ? *parsed : Song{};
}

TEST(Song, NotesSoundAtTheirPitchAndPlace) {
  const auto samples = renderSong(song(R"({"a": "A4/4 r/4 E5/4 r/4"})", R"([{"instrument": "i", "sequence": ["a"]}])"));
  ASSERT_EQ(samples.size(), 16000u);
  EXPECT_NEAR(pitchBetween(samples, 8000, 0.05, 0.45), 440, 8);
  EXPECT_LT(peak(samples, 4100, 7900), kRestFloor) << "a rest is silent";
  EXPECT_NEAR(pitchBetween(samples, 8000, 1.05, 1.45), 659.26, 10);
}

// Eight steps are 8000 samples; a gate of 0.5 holds the note for the first 4000.
TEST(Song, GateShortensTheHold) {
  const auto samples = renderSong(song(R"({"a": "A4/8"})", R"([{"instrument": "i", "sequence": ["a"]}])", true,
                                       R"({"wave": "square", "gate": 0.5, "envelope": {"decay": 0}})"));
  EXPECT_GT(peak(samples, 0, 4000), 0.1f);
  EXPECT_LT(peak(samples, 4100), kRestFloor);
}

// The note ends at sample 8000 and its 0.5 s decay lasts 4000 more. A loop folds those onto
// samples 0 to 4000, where the pattern has a rest; a sting grows to 12000 instead.
TEST(Song, ALoopEndsOnItsLastStepAndItsTailWrapsToTheStart) {
  const std::string ringing = R"({"wave": "square", "volume": 1, "envelope": {"decay": 0.5}})";
  const auto loop = renderSong(song(R"({"a": "r/4 A4/4"})", R"([{"instrument": "i", "sequence": ["a"]}])", true, ringing));
  ASSERT_EQ(loop.size(), 8000u) << "exactly eight steps, so the loop keeps the beat";
  EXPECT_GT(peak(loop, 0, 1000), 0.1f) << "the last note's decay rings over the start";

  const auto sting = renderSong(song(R"({"a": "r/4 A4/4"})", R"([{"instrument": "i", "sequence": ["a"]}])", false, ringing));
  EXPECT_EQ(sting.size(), 8000u + 4000u) << "a sting keeps its tail after the last step";
  EXPECT_LT(peak(sting, 0, 4000), kRestFloor);
}

TEST(Song, AShorterChannelRepeatsUntilTheLongestEnds) {
  const auto samples = renderSong(song(R"({"beat": "A4/1 r/3", "long": "r/16"})",
                                       R"([{"instrument": "i", "sequence": ["beat"]}, {"instrument": "i", "sequence": ["long"]}])"));
  ASSERT_EQ(samples.size(), 16000u);
  // The beat is 4 steps against 16, so it must sound four times, at samples 0, 4000, 8000 and
  // 12000.
  for (int bar = 0; bar < 4; ++bar) {
    EXPECT_GT(peak(samples, bar * 4000u, bar * 4000u + 1000u), 0.1f) << bar;
    EXPECT_LT(peak(samples, bar * 4000u + 1100u, bar * 4000u + 3900u), kRestFloor) << bar;
  }
}

TEST(Song, ChannelVolumesMixAndTheSameNotesMakeTheSameSamples) {
  const std::string patterns = R"({"a": "A4/8", "b": "E5/8"})";
  const Song both = song(patterns, R"([{"instrument": "i", "volume": 0.2, "sequence": ["a"]},
                                       {"instrument": "i", "volume": 0.2, "sequence": ["b"]}])");
  const Song quiet = song(patterns, R"([{"instrument": "i", "volume": 0.2, "sequence": ["a"]}])");
  const auto mixed = renderSong(both);
  EXPECT_EQ(mixed, renderSong(both));
  // Two unrelated tones of equal level add up to about 1.41 times the rms of one, so 1.2 proves
  // the second channel is there.
  EXPECT_GT(rms(mixed), rms(renderSong(quiet)) * 1.2);
  EXPECT_LE(peak(mixed), 0.45f) << "two channels at 0.2, give or take the offset filter's edge";
}

} // namespace
} // namespace duskrun::sfxgen
