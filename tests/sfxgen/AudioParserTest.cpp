/*
 * Feeds JSON text to the effect and song parsers and compares the parsed sounds, notes and error
 * messages with expected ones. Both parsers take the text, a name, the file name to put in
 * messages and a Diagnostics list, and give an empty result when they find a fault. The success
 * tests therefore assert the result before reading through it. The fault tests are tables of a
 * text and a fragment its messages must contain. Note names are tested on their own first, because
 * the song test uses noteFrequency to work out its expected pitches.
 */
#include "tools/sfxgen/AudioParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace duskrun::sfxgen {
namespace {

// Joins the messages, one to a line, so a test can look for a fragment without knowing which error
// holds it or how many there are.
std::string allText(const Diagnostics& errors) {
  std::string out;
  for (const auto& e : errors) out += e.text() + "\n";
  return out;
}

// Sets the fields to values that mostly differ from each other, so a value stored in the wrong
// member is likely to show. The description is accepted without a fault.
TEST(AudioParser, ReadsAnEffectInPlainUnits) {
  Diagnostics errors;
  auto sound = parseSound(R"({"indices": [4, 9], "group": "hero", "description": "x", "wave": "noise", "frequency": 900,
    "slide": -2, "deltaslide": 1, "duty": 0.25, "dutysweep": 0.5, "minfrequency": 50,
    "envelope": {"attack": 0.01, "sustain": 0.04, "punch": 0.3, "decay": 0.12},
    "vibrato": {"depth": 0.5, "speed": 6}, "arpeggio": {"change": -5, "time": 0.05},
    "lowpass": 3000, "highpass": 100, "repeat": 0.2, "volume": 0.4, "seed": 9})",
                          "dash", "dash.json", errors);
  ASSERT_TRUE(sound) << allText(errors);
  EXPECT_EQ(sound->name, "dash");
  EXPECT_EQ(sound->group, "hero");
  EXPECT_EQ(sound->indices, (std::vector<int>{4, 9}));
  // An effect without a layers list becomes a single layer, so later code has one shape to handle.
  ASSERT_EQ(sound->layers.size(), 1u);
  const Voice& v = sound->layers[0].voice;
  EXPECT_EQ(v.wave, Wave::Noise);
  EXPECT_DOUBLE_EQ(v.frequency, 900);
  EXPECT_DOUBLE_EQ(v.slide, -2);
  EXPECT_DOUBLE_EQ(v.deltaSlide, 1);
  EXPECT_DOUBLE_EQ(v.duty, 0.25);
  EXPECT_DOUBLE_EQ(v.dutySweep, 0.5);
  EXPECT_DOUBLE_EQ(v.minFrequency, 50);
  EXPECT_DOUBLE_EQ(v.attack, 0.01);
  EXPECT_DOUBLE_EQ(v.sustain, 0.04);
  EXPECT_DOUBLE_EQ(v.punch, 0.3);
  EXPECT_DOUBLE_EQ(v.decay, 0.12);
  EXPECT_DOUBLE_EQ(v.vibratoDepth, 0.5);
  EXPECT_DOUBLE_EQ(v.vibratoSpeed, 6);
  EXPECT_DOUBLE_EQ(v.arpeggioChange, -5);
  EXPECT_DOUBLE_EQ(v.arpeggioTime, 0.05);
  EXPECT_DOUBLE_EQ(v.lowPass, 3000);
  EXPECT_DOUBLE_EQ(v.highPass, 100);
  EXPECT_DOUBLE_EQ(v.repeat, 0.2);
  EXPECT_DOUBLE_EQ(v.volume, 0.4);
  EXPECT_EQ(v.seed, 9u);
}

TEST(AudioParser, LayersEachKeepTheirDelay) {
  Diagnostics errors;
  auto sound = parseSound(R"({"indices": [24], "group": "stinger", "layers": [
      {"wave": "square", "frequency": 392}, {"delay": 0.15, "wave": "sine", "frequency": 523.25,
       "envelope": {"sustain": 0.5, "decay": 0.5}}]})",
                          "victory", "victory.json", errors);
  ASSERT_TRUE(sound) << allText(errors);
  ASSERT_EQ(sound->layers.size(), 2u);
  EXPECT_DOUBLE_EQ(sound->layers[1].delay, 0.15);
  EXPECT_EQ(sound->layers[1].voice.wave, Wave::Sine);
  // The length is where the latest layer ends. The second layer starts at 0.15 s and runs for its
  // attack, 0.5 s of sustain and 0.5 s of decay, which makes 1.15 s plus the default attack. The
  // first layer has no delay and a default envelope, and ends sooner.
  EXPECT_DOUBLE_EQ(sound->length(), 0.15 + kDefaultAttack + 0.5 + 0.5) << "a short attack unless one is given";
}

// Each fault names the file and the field to fix.
TEST(AudioParser, EffectFaultsNameTheirField) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Many of these texts also lack a group and so earn a second message. That is why the loop
  // searches the joined messages for the expected fragment and does not count errors. A nested
  // fault carries its path, such as envelope.decay or layers[0].delay.
  const Case cases[] = {
      {R"({"indices": [1], "frequency": 440,)", "e.json: not valid JSON"},
      {R"([1, 2])", "e.json: expected a JSON object"},
      {R"({"frequency": 440})", "e.json: indices: expected a list"},
      {R"({"indices": [], "frequency": 440})", "e.json: indices: expected a list"},
      {R"({"indices": [1, 300], "frequency": 440})", "e.json: indices[1]: expected a slot number from 0 to 255"},
      {R"({"indices": [1]})", "e.json: frequency: missing"},
      {R"({"indices": [1], "frequency": 440, "wave": "sqare"})", "e.json: wave: expected square, saw, sine"},
      {R"({"indices": [1], "frequency": 440, "duty": 1.5})", "e.json: duty: must be from 0.02 to 0.98, is 1.5"},
      {R"({"indices": [1], "frequency": "high"})", "e.json: frequency: expected a number"},
      {R"({"indices": [1], "frequency": 440, "envelope": {"decay": -1}})", "e.json: envelope.decay: must be from 0"},
      {R"({"indices": [1], "frequency": 440, "envelope": {"release": 1}})", "e.json: envelope.release: unknown field"},
      {R"({"indices": [1], "frequency": 440, "envelope": 3})", "e.json: envelope: expected an object"},
      {R"({"indices": [1], "frequency": 440, "vibrato": {"depth": 1, "rate": 5}})", "e.json: vibrato.rate: unknown field"},
      {R"({"indices": [1], "frequency": 440, "arpeggio": {"change": 99}})", "e.json: arpeggio.change: must be from -48"},
      {R"({"indices": [1], "frequency": 440, "lowpas": 3000})", "e.json: lowpas: unknown field"},
      {R"({"indices": [1], "frequency": 440, "seed": 1.5})", "e.json: seed: expected a whole number"},
      {R"({"indices": [1], "group": "ui", "frequency": 440, "envelope": {"sustain": 0, "decay": 0}})",
       "e.json: envelope: the sound has no length"},
      {R"({"indices": [1], "layers": [{"frequency": 440}, 5]})", "e.json: layers[1]: expected an object"},
      {R"({"indices": [1], "layers": [{"frequency": 440, "delay": -1}]})", "e.json: layers[0].delay: must be from 0"},
      {R"({"indices": [1], "layers": [{"wave": "saw"}]})", "e.json: layers[0].frequency: missing"},
      {R"({"indices": [1], "layers": [{"frequency": 440}], "frequency": 440})", "e.json: frequency: unknown field"},
      {R"({"indices": [1], "frequency": 440})", "e.json: group: missing: the mix group"},
      {R"({"indices": [1], "frequency": 440, "group": 3})", "e.json: group: expected a name"},
      {R"({"indices": [1], "frequency": 440, "envelope": {"attack": 0}})",
       "e.json: envelope.attack: must be from 0.001 to 10, is 0"},
  };
  for (const Case& c : cases) {
    Diagnostics errors;
    // One fault is enough to get no sound back, even when the rest of the text could be read.
    EXPECT_FALSE(parseSound(c.text, "e", "e.json", errors)) << c.text;
    EXPECT_NE(allText(errors).find(c.expected), std::string::npos) << c.text << "\n got: " << allText(errors);
  }
}

// Pitches are equal-tempered around A4 at 440 Hz, each semitone being a factor of 2^(1/12). C4
// lies nine semitones below A4, so it is 440 * 2^(-9/12) = 261.6256 Hz.
TEST(AudioParser, NoteNamesArePitches) {
  struct Case {
    const char* name;
    double hz;
  };
  // C#4 and Db4 are two spellings of one pitch. C0 and B8 are the ends of the accepted octaves, 0
  // to 8.
  const Case cases[] = {{"A4", 440.0}, {"A3", 220.0}, {"C4", 261.6256}, {"C#4", 277.1826}, {"Db4", 277.1826},
                        {"Bb2", 116.5409}, {"E2", 82.4069}, {"C0", 16.3516}, {"B8", 7902.133}};
  for (const Case& c : cases) {
    auto hz = noteFrequency(c.name);
    ASSERT_TRUE(hz) << c.name;
    // The tolerance scales with the pitch, so low and high notes are held to the same musical
    // accuracy, far finer than a hundredth of a semitone.
    EXPECT_NEAR(*hz, c.hz, c.hz * 1e-5) << c.name;
  }
  // In turn: nothing at all, no octave, no such letter, lower case, a sharp without an octave, an
  // unknown accidental, an octave too high, and a second digit after the octave.
  for (const char* bad : {"", "A", "H4", "a4", "A#", "Ax4", "A9", "C44"}) EXPECT_FALSE(noteFrequency(bad)) << bad;
}

// Pattern a takes ten steps: C4 for 2, a rest of 2, E4 for 1 held by ~/3 to 4, and a rest of 2. A
// token without a slash lasts one step. The lead plays it three times, as written, 12 semitones up
// and 2 down, while the bass plays a single note of 8 steps.
const char* kSong = R"({"index": 3, "tempo": 120, "stepsperbeat": 4, "loop": false, "samplerate": 11025,
  "instruments": {"lead": {"wave": "square", "gate": 0.5, "envelope": {"attack": 0.01, "sustain": 0.05, "decay": 0.1}},
                  "bass": {"wave": "triangle"}},
  "patterns": {"a": "C4/2 r/2 E4 ~/3 r/2", "b": "A2/8"},
  "channels": [{"instrument": "lead", "volume": 0.5, "sequence": ["a", "a+12", "a-2"]},
               {"instrument": "bass", "sequence": ["b"]}]})";

TEST(AudioParser, ReadsNotesHoldsRestsAndTranspositions) {
  Diagnostics errors;
  auto song = parseSong(kSong, "boss", "m.json", errors);
  ASSERT_TRUE(song) << allText(errors);
  EXPECT_EQ(song->index, 3);
  EXPECT_EQ(song->rate, 11025);
  EXPECT_FALSE(song->loop);
  // A beat at tempo 120 lasts 0.5 s, and four steps share it.
  EXPECT_DOUBLE_EQ(song->stepSeconds(), 0.125);
  ASSERT_EQ(song->instruments.size(), 2u);
  // A channel refers to its instrument by position in the list. The test goes through that index
  // because the order of the list need not be the order in the JSON text.
  EXPECT_DOUBLE_EQ(song->instruments[song->channels[0].instrument].gate, 0.5);
  // The sustain written in an instrument's envelope is kept as maxSustain, apart from the gate.
  EXPECT_DOUBLE_EQ(song->instruments[song->channels[0].instrument].maxSustain, 0.05);
  ASSERT_EQ(song->channels.size(), 2u);
  const Channel& lead = song->channels[0];
  EXPECT_DOUBLE_EQ(lead.volume, 0.5);
  // Rests count, including the one that ends the pattern, so three passes of ten steps make 30.
  EXPECT_EQ(lead.steps, 3 * 10);
  // Two notes for each of the three passes. Rests and holds add no entries: a rest only moves the
  // next note's step, and a hold lengthens the note before it.
  ASSERT_EQ(lead.notes.size(), 6u);
  EXPECT_EQ(lead.notes[1].step, 4);
  EXPECT_EQ(lead.notes[1].length, 4) << "E4 and its hold of 3";
  // Notes 2 and 3 belong to the second pass, which begins at step 10. C4 raised by 12 semitones is
  // C5, twice the frequency.
  EXPECT_NEAR(lead.notes[2].frequency, 2 * *noteFrequency("C4"), 1e-9) << "a+12 is an octave up";
  EXPECT_EQ(lead.notes[2].step, 10);
  // Note 4 opens the third pass. Two semitones below C4 is A#3, in the octave below, because
  // octave numbers change at C.
  EXPECT_NEAR(lead.notes[4].frequency, *noteFrequency("A#3"), 1e-9) << "a-2 is a whole tone down";
  EXPECT_EQ(song->channels[1].steps, 8);
  // The song is as long as its longest channel: the lead's 30 steps outlast the bass's 8.
  EXPECT_EQ(song->steps(), 30);
}

TEST(AudioParser, MusicFaultsNameTheirField) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The shared beginning of most cases. It ends inside an open object, after a comma, so a case
  // supplies the remaining fields and the closing brace.
  const std::string head = R"({"index": 0, "tempo": 100, "instruments": {"lead": {"wave": "square"}}, )";
  // The tempo of 0 comes after the 100 in head, so the test counts on the later of two equal keys
  // being the one read. The long piece is 4 * 999 = 3996 steps, where three minutes at tempo 100
  // hold only 300 beats.
  const Case cases[] = {
      {R"({"tempo": 100, "instruments": {"i": {}}, "patterns": {"a": "C4"}, "channels": [{"instrument": "i", "sequence": ["a"]}]})",
       "m.json: index: missing"},
      {R"({"index": 0, "instruments": {"i": {}}, "patterns": {"a": "C4"}, "channels": [{"instrument": "i", "sequence": ["a"]}]})",
       "m.json: tempo: missing"},
      {R"("patterns": {"a": "C4 H4/2"}, "channels": [{"instrument": "lead", "sequence": ["a"]}]})",
       "m.json: patterns.a: token 2 'H4/2': not a note"},
      {R"("patterns": {"a": "C4/0"}, "channels": [{"instrument": "lead", "sequence": ["a"]}]})",
       "m.json: patterns.a: token 1 'C4/0': the length after /"},
      {R"("patterns": {"a": "r ~/2"}, "channels": [{"instrument": "lead", "sequence": ["a"]}]})",
       "m.json: patterns.a: token 2 '~/2': ~ holds a note"},
      {R"("patterns": {"a": "   "}, "channels": [{"instrument": "lead", "sequence": ["a"]}]})",
       "m.json: patterns.a: a pattern needs at least one note"},
      {R"("patterns": {"a": "C4"}, "channels": [{"instrument": "drums", "sequence": ["a"]}]})",
       "m.json: channels[0].instrument: expected the name of one of the instruments"},
      {R"("patterns": {"a": "C4"}, "channels": [{"instrument": "lead", "sequence": ["a", "b"]}]})",
       "m.json: channels[0].sequence[1]: no pattern is named 'b'"},
      {R"("patterns": {"a": "C4"}, "channels": [{"instrument": "lead", "sequence": ["a+x"]}]})",
       "m.json: channels[0].sequence[0]: a transposition is"},
      {R"("patterns": {"a": "C4"}, "channels": [{"instrument": "lead", "sequence": []}]})",
       "m.json: channels[0].sequence: expected a list"},
      {R"("patterns": {"a": "C4"}, "channels": []})", "m.json: channels: expected a list"},
      {R"("patterns": {"a": "C4"}, "channels": [{"instrument": "lead", "sequence": ["a"], "pan": 1}]})",
       "m.json: channels[0].pan: unknown field"},
      {R"("patterns": {"a": "C4"}, "channels": [{"instrument": "lead", "sequence": ["a"]}], "tempo": 0})",
       "m.json: tempo: must be from 20"},
      {R"("patterns": {"a": "C4/999"}, "channels": [{"instrument": "lead", "sequence": ["a", "a", "a", "a"]}]})",
       "m.json: channels: the piece runs longer than three minutes"},
      {R"("patterns": {"a": "C4"}, "channels": [{"instrument": "lead", "sequence": ["a"]}], "volume": 1.5})",
       "m.json: volume: must be from 0 to 1"},
  };
  for (const Case& c : cases) {
    // A case that starts with a brace is a whole document, needed where a field of head has to be
    // absent. The others are completed with head.
    const std::string text = c.text[0] == '{' ? std::string(c.text) : head + c.text;
    Diagnostics errors;
    EXPECT_FALSE(parseSong(text, "m", "m.json", errors)) << text;
    EXPECT_NE(allText(errors).find(c.expected), std::string::npos) << text << "\n got: " << allText(errors);
  }
  Diagnostics errors;
  // Written out in full because head already defines the instruments. An effect must give a
  // frequency, but the same field is refused in an instrument.
  const std::string bad = R"({"index": 0, "tempo": 100, "instruments": {"lead": {"wave": "square", "frequency": 440}},
    "patterns": {"a": "C4"}, "channels": [{"instrument": "lead", "sequence": ["a"]}]})";
  EXPECT_FALSE(parseSong(bad, "m", "m.json", errors));
  EXPECT_NE(allText(errors).find("m.json: instruments.lead.frequency: unknown field"), std::string::npos)
      << "an instrument's pitch comes from its notes: " << allText(errors);
}

} // namespace
} // namespace duskrun::sfxgen
