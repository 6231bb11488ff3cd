// The figures the sound tool holds every clip to, on signals whose answers are known.
#include "tools/sfxgen/AudioParser.h"
#include "tools/sfxgen/ClipMeasure.h"
#include "tools/sfxgen/MixRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace duskrun::sfxgen {
namespace {

// The signals are built and measured at this one rate, so the seconds in the cases turn into the
// same sample counts on both sides.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Samples a function of time in seconds. The count is rounded to the nearest sample, so 0.0105 s
// gives 463 samples, and the last one lies just before the end time.
std::vector<float> signal(double seconds, const std::function<double(double)>& at) {
  std::vector<float> s(static_cast<size_t>(std::lround(seconds * kRate)));
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(at(static_cast<double>(i) / kRate));
  return s;
}
// Captures by value, because the returned function is called after these parameters are gone. A
// phase of kPi / 2 starts the wave at its crest.
std::function<double(double)> sine(double hz, double level, double offset = 0, double phase = 0) {
  return [=](double t) { return offset + level * std::sin(2 * kPi * hz * t + phase); };
}

TEST(ClipMeasure, FiguresOfSignalsWithKnownAnswers) {
  // Each case brings its own check, since a signal settles only some of the figures.
  struct Case {
    const char* what;
    std::vector<float> samples;
    std::function<void(const ClipMeasure&)> check;
  };
  // A full sine has a mean square of 0.5, and 10 * log10(0.5) is -3.0 dB. Half the level takes off
  // another 6 dB. The 20 ms blip fills 0.4 of the 50 ms window, which costs 10 * log10(0.4), about
  // 4 dB, and leaves it near -7.
  const Case cases[] = {
      {"a full-scale sine is 3 dB under a full-scale square", signal(0.2, sine(1000, 1.0)),
       [](const ClipMeasure& m) {
         EXPECT_NEAR(m.loudness, -3.0, 0.2);
         EXPECT_NEAR(m.peak, 1.0, 1e-3);
         EXPECT_NEAR(m.dc, 0.0, 1e-3);
         EXPECT_EQ(m.flatTop, 0);
       }},
      {"half the level is 6 dB quieter", signal(0.2, sine(1000, 0.5)),
       [](const ClipMeasure& m) { EXPECT_NEAR(m.loudness, -9.0, 0.2); }},
      {"an offset is the clip's mean, and does not count as loudness", signal(0.2, sine(1000, 0.5, 0.2)),
       [](const ClipMeasure& m) {
         EXPECT_NEAR(m.dc, 0.2, 2e-3);
         // If the offset counted, the mean square would rise from 0.125 to 0.165 and the figure to
         // about -7.8 dB, outside the tolerance.
         EXPECT_NEAR(m.loudness, -9.0, 0.3);
       }},
      {"rumble under the high-pass hardly counts", signal(0.2, sine(40, 1.0)),
       [](const ClipMeasure& m) { EXPECT_LT(m.loudness, -20.0); }},
      {"a 20 ms blip counts as 20 ms in a 50 ms window", signal(0.02, sine(1000, 1.0)),
       [](const ClipMeasure& m) { EXPECT_NEAR(m.loudness, -3.0 + 10 * std::log10(0.4), 0.3); }},
      {"the loudest window decides, not the average", [] {
         auto s = signal(1.0, sine(1000, 0.1));
         // 2205 samples are exactly 50 ms, one full window, raised from a level of 0.1 to 1.0. The
         // burst therefore reads -3 dB while the rest of the second stays at -23, the figure
         // expected for typical.
         for (size_t i = 20000; i < 22205; ++i) s[i] *= 10.0f;
         return s;
       }(),
       [](const ClipMeasure& m) {
         EXPECT_NEAR(m.loudness, -3.0, 0.3);
         EXPECT_NEAR(m.typical, -23.0, 0.3);
       }},
      {"a sine driven past full scale is clipped flat", signal(0.2, [](double t) {
         // Over half of each period lies beyond full scale, yet a single flat run is only about 59
         // samples long. Passing 1000 takes the sum over many runs, tops and bottoms alike.
         return std::clamp(1.5 * std::sin(2 * kPi * 200 * t), -1.0, 1.0);
       }),
       [](const ClipMeasure& m) { EXPECT_GT(m.flatTop, 1000); }},
      {"a quiet plateau is not a clipped top", signal(0.2, [](double t) { return t < 0.1 ? 0.1 : -0.1; }),
       [](const ClipMeasure& m) { EXPECT_EQ(m.flatTop, 0); }},
      {"a sine that starts at its crest and stops at its trough clicks at both ends",
       signal(0.0105, sine(50, 0.8, 0, kPi / 2)),
       [](const ClipMeasure& m) {
         // Half a period at 50 Hz is 10 ms, so at 10.5 ms the wave is barely past its trough, near
         // -0.79. The end figure is a magnitude, which is why it is compared with a positive
         // bound.
         EXPECT_NEAR(m.start, 0.8, 1e-3);
         EXPECT_GT(m.end, 0.7);
       }},
      {"silence is silence", std::vector<float>(1000, 0.0f),
       [](const ClipMeasure& m) {
         // The logarithm of zero has no finite value, so silence gets this fixed figure and can be
         // compared exactly.
         EXPECT_EQ(m.loudness, kSilenceDb);
         EXPECT_EQ(m.flatTop, 0) << "runs of zero are not tops";
       }},
  };
  for (const Case& c : cases) {
    // The lambdas hold the failing lines, so the trace is what tells which case they were
    // checking.
    SCOPED_TRACE(c.what);
    c.check(measureClip(c.samples, kRate));
  }
}

TEST(ClipMeasure, ALoopIsJudgedAtItsSeam) {
  // Whole periods: the end runs straight into the start.
  const auto seamless = signal(0.1, sine(100, 0.5, 0, kPi / 2));
  const ClipMeasure m = measureClip(seamless, kRate, true);
  // 0.1 s holds ten whole periods. The clip starts at its crest, far from zero, so start alone
  // would call it a click, while wrap shows that the seam is smooth.
  EXPECT_GT(m.start, 0.4);
  EXPECT_LT(m.wrap, 0.01);
  // Ten and a half periods end near the trough, so coming round to the crest is a jump of almost
  // the full swing.
  const auto broken = signal(0.105, sine(100, 0.5, 0, kPi / 2));
  EXPECT_GT(measureClip(broken, kRate, true).wrap, 0.4);
}

std::string allText(const Diagnostics& errors) {
  std::string out;
  for (const auto& e : errors) out += e.text() + "\n";
  return out;
}

TEST(MixRules, EveryBrokenRuleNamesTheFileAndItsFigure) {
  // The range is -12 to -6 dB and the untouched clip sits in its middle at -9, so a case fails
  // only through the figure it spoils.
  LoudnessGroup hero;
  hero.name = "hero";
  hero.min = -12;
  hero.max = -6;
  ClipMeasure clean;
  clean.loudness = -9;
  struct Case {
    const char* what;
    std::function<void(ClipMeasure&)> spoil;
    // Null means that the clip must pass without a message.
    const char* expected;
  };
  // The advice for the quiet clip aims half a decibel inside the range: -19.4 + 7.9 = -11.5. The
  // sign of dc is kept in the message. A loop may start and end at 0.3 because its seam is judged
  // by wrap instead.
  const Case cases[] = {
      {"clean", [](ClipMeasure&) {}, nullptr},
      {"offset", [](ClipMeasure& m) { m.dc = -0.0234; }, "s.json: dc: the clip leans -2.34 % of full scale off zero (at most 1 %)"},
      {"just inside", [](ClipMeasure& m) { m.dc = 0.0099, m.start = 0.0099, m.end = 0.0099; }, nullptr},
      {"flat", [](ClipMeasure& m) { m.flatTop = 37; }, "s.json: flat tops: 37 samples sit flat"},
      {"start", [](ClipMeasure& m) { m.start = 0.45; }, "s.json: start: starts at 45.0 % of full scale and clicks"},
      {"end", [](ClipMeasure& m) { m.end = 0.02; }, "s.json: end: ends at 2.0 % of full scale"},
      {"quiet", [](ClipMeasure& m) { m.loudness = -19.4; },
       "s.json: loudness: -19.4 dB is under the hero group's -12.0 to -6.0 dB: turn its volume up by about 7.9 dB"},
      {"loud", [](ClipMeasure& m) { m.loudness = -5.0; }, "s.json: loudness: -5.0 dB is over the hero group's"},
      {"a loop may start loud", [](ClipMeasure& m) { m.loop = true, m.start = m.end = 0.3, m.wrap = 0.002; }, nullptr},
      {"but not jump at its seam", [](ClipMeasure& m) { m.loop = true, m.wrap = 0.05; },
       "s.json: loop: steps 5.0 % of full scale where it comes round"},
  };
  for (const Case& c : cases) {
    ClipMeasure m = clean;
    c.spoil(m);
    Diagnostics errors;
    checkClip(m, hero, "s.json", errors);
    if (!c.expected) {
      EXPECT_TRUE(errors.empty()) << c.what << ": " << allText(errors);
    } else {
      // Exactly one message: a spoiled figure must not set off a second rule.
      ASSERT_EQ(errors.size(), 1u) << c.what << ": " << allText(errors);
      EXPECT_NE(errors[0].text().find(c.expected), std::string::npos) << c.what << ": " << errors[0].text();
    }
  }
}

TEST(MixRules, GroupsAreReadAndTheHeroMustStandOverTheMusic) {
  Diagnostics errors;
  // The hero's quietest, -12 dB, is exactly 3 dB over the music's loudest, -15 dB, so a distance
  // equal to the required one is enough.
  auto rules = parseMixRules(R"({"description": "x", "groups": {
      "hero": {"description": "h", "loudness": [-12, -6], "over": {"group": "music", "db": 3}},
      "music": {"loudness": [-22, -15]}}})",
                             "mix.json", errors);
  ASSERT_TRUE(rules) << allText(errors);
  ASSERT_TRUE(rules->find("hero"));
  EXPECT_DOUBLE_EQ(rules->find("hero")->min, -12);
  EXPECT_EQ(rules->find("hero")->over, "music");
  EXPECT_FALSE(rules->find("boss"));

  struct Case {
    const char* text;
    const char* expected;
  };
  // A range has to run from quiet to loud and may not reach as high as 3 dB. In the last case the
  // hero's quietest lies 1 dB below the music's loudest instead of 3 dB above it.
  const Case cases[] = {
      {R"({"groups": {}})", "mix.json: groups: expected the mix groups"},
      {R"({"groups": {"hero": {"loudness": [-6, -12]}}})", "mix.json: groups.hero.loudness: expected [quietest, loudest]"},
      {R"({"groups": {"hero": {"loudness": [-6, 3]}}})", "mix.json: groups.hero.loudness: expected"},
      {R"({"groups": {"hero": {"loudness": [-12, -6], "pan": 0}}})", "mix.json: groups.hero.pan: unknown field"},
      {R"({"groups": {"hero": {"loudness": [-12, -6], "over": {"group": "musik", "db": 3}}}})",
       "mix.json: groups.hero.over.group: no group is named 'musik'"},
      {R"({"groups": {"hero": {"loudness": [-16, -6], "over": {"group": "music", "db": 3}}, "music": {"loudness": [-22, -15]}}})",
       "mix.json: groups.hero.over: the hero group's quietest (-16 dB) must stand 3 dB over the music group's loudest (-15 dB)"},
  };
  for (const Case& c : cases) {
    // A list of its own for each case, so one case's message cannot satisfy the next.
    Diagnostics faults;
    EXPECT_FALSE(parseMixRules(c.text, "mix.json", faults)) << c.text;
    EXPECT_NE(allText(faults).find(c.expected), std::string::npos) << c.text << "\n got: " << allText(faults);
  }
}

} // namespace
} // namespace duskrun::sfxgen
