/*
 * Runs the sound generator on small JSON folders built for each test, then tries the shipped clips
 * in the engine's own loader and mixer. The fixture writes the sources under a temporary root.
 * generateAudio turns them into a Generation that holds files as names and bytes, clip figures,
 * warnings and errors, so results are checked in memory. The committed-clip test writes those
 * bytes back to disk first, because checkCommittedAudio reads what lies there. The two
 * ShippedAudio tests skip the fixture and point the shared Content root at the test content before
 * loading a table.
 */
#include "engine/assets/Content.h"
#include "engine/audio/AudioClipTable.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tools/sfxgen/AudioGenerator.h"
#include "tools/sfxgen/WavWriter.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

namespace duskrun::sfxgen {
namespace {

namespace fs = std::filesystem;

// Gives each test a source folder of its own, with sfx and music below it, and removes it
// afterwards. A test has to write its sources before it calls the generator, since SetUp leaves
// the folders empty.
class Generator : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test runs that overlap apart, and the test name keeps tests within one
    // process apart.
    root_ = fs::temp_directory_path() / ("duskrun-sfxgen-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a run that died before TearDown may have left files here.
    // Stale JSON would add sounds and slot clashes to this test. Removing a path that does not
    // exist is no error.
    fs::remove_all(root_);
    // An ofstream does not create folders, and write() does not look at whether the open
    // succeeded, so both folders must exist before the first source is written.
    fs::create_directories(root_ / "sfx");
    fs::create_directories(root_ / "music");
  }
  void TearDown() override { fs::remove_all(root_); }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the generator reads it. Writing the same path again replaces the old text.
  void write(const std::string& path, const std::string& text) { std::ofstream(root_ / path) << text; }
  // Only the ui range varies. The hero and music groups stay at -60 to 0 dB, so loudness does not
  // get in the way of tests about something else.
  void writeMix(const std::string& uiRange = "[-60, 0]") {
    write("mix.json", R"({"groups": {"ui": {"loudness": )" + uiRange + R"(}, "hero": {"loudness": [-60, 0]},
                                     "music": {"loudness": [-60, 0]}}})");
  }
  // Leaves gaps on purpose: blip fills effect slots 0 and 3, thud fills 1 and theme fills music
  // slot 1, so effect slot 2 and music slot 0 stay empty. The text file must not be taken for a
  // sound.
  void writeSmallSet() {
    writeMix();
    write("sfx/blip.json", R"({"indices": [0, 3], "group": "ui", "frequency": 880, "envelope": {"sustain": 0.02, "decay": 0.02}})");
    write("sfx/thud.json", R"({"indices": [1], "group": "hero", "wave": "noise", "frequency": 200, "envelope": {"sustain": 0.01, "decay": 0.05}})");
    // One step per beat at tempo 240 lasts 60 / 240 = 0.25 s, so the three notes and the rest make
    // a clip of exactly one second.
    write("music/theme.json", R"({"index": 1, "tempo": 240, "stepsperbeat": 1, "samplerate": 11025,
      "instruments": {"i": {}}, "patterns": {"a": "C4 E4 G4 r"}, "channels": [{"instrument": "i", "sequence": ["a"]}]})");
    write("notes.txt", "not a sound");
  }
  // Keys the files by name so tests need not rely on their order. Two files of one name would
  // collapse into one entry, which a check on the map's size would show.
  std::map<std::string, std::string> byName(const Generation& g) {
    std::map<std::string, std::string> files;
    for (const auto& f : g.files) files[f.name] = f.bytes;
    return files;
  }
  fs::path root_;
};

TEST_F(Generator, WritesAClipPerFileAndTablesBySlot) {
  writeSmallSet();
  const Generation g = generateAudio(root_, "Audio");
  // The message after << is evaluated only when the assertion fails, so errors[0] is not touched
  // while the list is empty.
  ASSERT_TRUE(g.ok()) << g.errors[0].text();
  auto files = byName(g);
  // Three clips and two tables: blip is rendered once although it fills two slots.
  ASSERT_EQ(files.size(), 5u);
  EXPECT_TRUE(files.count("generated/sfx_blip.wav"));
  EXPECT_TRUE(files.count("generated/sfx_thud.wav"));
  EXPECT_TRUE(files.count("generated/music_theme.wav"));

  const auto effects = nlohmann::json::parse(files.at(kSoundTable));
  EXPECT_EQ(effects["type"], "AudioClipTable");
  // A clip's place in the array is its slot number, so an empty slot needs a null to keep the
  // later ones in position. The "Audio" argument prefixes the paths in the tables but not the
  // names of the files. Comparing parsed JSON ignores layout.
  EXPECT_EQ(effects["clips"], nlohmann::json::parse(R"(["Audio/generated/sfx_blip.wav", "Audio/generated/sfx_thud.wav",
                                                           null, "Audio/generated/sfx_blip.wav"])"));
  const auto music = nlohmann::json::parse(files.at(kMusicTable));
  EXPECT_EQ(music["clips"], nlohmann::json::parse(R"([null, "Audio/generated/music_theme.wav"])"));
  ASSERT_EQ(g.warnings.size(), 2u) << "the two empty slots are mentioned";
  EXPECT_NE(g.warnings[0].find("sound effect slot 2"), std::string::npos) << g.warnings[0];

  const std::string& wav = files.at("generated/music_theme.wav");
  // A 44-byte WAV header and 11025 mono samples of two bytes each make 22094 bytes.
  EXPECT_EQ(wav.size(), 44u + 2u * 11025u) << "four steps at 240 bpm are one second";
}

// thud is noise and gives no seed, so this also holds the noise to a repeatable sequence.
TEST_F(Generator, TheSameInputMakesTheSameBytes) {
  writeSmallSet();
  const auto first = byName(generateAudio(root_));
  const auto second = byName(generateAudio(root_));
  EXPECT_EQ(first, second);
}

TEST_F(Generator, AnyFaultWritesNothingAndEveryFaultIsReported) {
  writeSmallSet();
  // Three separate faults: twice wants slot 3, which blip holds, broken names an unknown wave, and
  // other shares music slot 1 with theme. The clash is reported on theme although it was written
  // first, because other comes before it by name.
  write("sfx/twice.json", R"({"indices": [3], "group": "ui", "frequency": 440})");
  write("sfx/broken.json", R"({"indices": [5], "group": "ui", "frequency": 440, "wave": "buzz"})");
  write("music/other.json", R"({"index": 1, "tempo": 100, "instruments": {"i": {}}, "patterns": {"a": "C4"},
    "channels": [{"instrument": "i", "sequence": ["a"]}]})");
  const Generation g = generateAudio(root_);
  EXPECT_FALSE(g.ok());
  EXPECT_TRUE(g.files.empty());
  std::string all;
  for (const auto& e : g.errors) all += e.text() + "\n";
  EXPECT_NE(all.find("broken.json: wave: expected"), std::string::npos) << all;
  EXPECT_NE(all.find("twice.json: indices[0]: sound effect slot 3 is already filled by"), std::string::npos) << all;
  EXPECT_NE(all.find("theme.json: index: music slot 1 is already filled by"), std::string::npos) << all;
}

// Every clip is measured as it is made; one outside its group's loudness is refused
// with its figure, like a bad field, and nothing is written.
TEST_F(Generator, AClipOutsideItsGroupsLoudnessIsAFault) {
  writeSmallSet();
  // Must follow writeSmallSet, which writes the wide-open mix.json that this call replaces.
  writeMix("[-40, -30]");
  write("sfx/stray.json", R"({"indices": [4], "group": "boss", "frequency": 440})");
  const Generation g = generateAudio(root_);
  EXPECT_TRUE(g.files.empty());
  std::string all;
  for (const auto& e : g.errors) all += e.text() + "\n";
  EXPECT_NE(all.find("blip.json: loudness: "), std::string::npos) << all;
  EXPECT_NE(all.find(" dB is over the ui group's -40.0 to -30.0 dB"), std::string::npos) << all;
  EXPECT_NE(all.find("stray.json: group: no mix group is named 'boss'"), std::string::npos) << all;
  EXPECT_EQ(all.find("thud.json"), std::string::npos) << "the hero group is wide open: " << all;

  // With the sources left in place, the missing mix file has to be the first error, ahead of what
  // follows from having no groups.
  fs::remove(root_ / "mix.json");
  const Generation without = generateAudio(root_);
  ASSERT_FALSE(without.ok());
  EXPECT_NE(without.errors[0].text().find("mix.json: cannot be read"), std::string::npos) << without.errors[0].text();
}

TEST_F(Generator, ReportsTheFiguresOfEveryClip) {
  writeSmallSet();
  const Generation g = generateAudio(root_);
  ASSERT_TRUE(g.ok()) << g.errors[0].text();
  // Effects come before music, and a clip is listed once however many slots it fills. The theme
  // sets no loop field and is still measured as a loop, so looping is the default for music.
  ASSERT_EQ(g.clips.size(), 3u);
  EXPECT_EQ(g.clips[0].clip, "generated/sfx_blip.wav");
  EXPECT_EQ(g.clips[0].group, "ui");
  EXPECT_EQ(g.clips[2].group, "music");
  EXPECT_TRUE(g.clips[2].measure.loop);
  for (const auto& c : g.clips) {
    EXPECT_GT(c.measure.loudness, -40) << c.clip;
    EXPECT_GT(c.measure.peak, 0.05) << c.clip;
  }
}

// The committed clips are held to the same rules as fresh ones: a file dropped into
// generated/ by hand, or made by an older tool, is caught with its figures.
TEST_F(Generator, CommittedClipsAreCheckedAsTheyAre) {
  writeSmallSet();
  // The loop binds to a member of the returned temporary, which keeps the whole Generation alive
  // until the loop ends.
  for (const auto& file : generateAudio(root_).files) {
    fs::create_directories((root_ / file.name).parent_path());
    std::ofstream(root_ / file.name, std::ios::binary) << file.bytes;
  }
  Generation g = checkCommittedAudio(root_);
  ASSERT_TRUE(g.ok()) << g.errors[0].text();
  EXPECT_EQ(g.clips.size(), 3u);
  EXPECT_TRUE(g.files.empty()) << "a check writes nothing";

  // An old thud: lifted off zero, starting at full tilt, clipped flat.
  std::vector<float> bad(4410);
  // The wave would swing from -0.6 to 1.2 and is cut at 0.8, which flattens about 39 samples of
  // each 126-sample period. It begins at 0.3, the 30.0 % expected below, and its mean stays well
  // above zero.
  for (size_t i = 0; i < bad.size(); ++i) bad[i] = std::clamp(0.3f + 0.9f * std::sin(0.05f * i), -1.0f, 0.8f);
  std::ofstream(root_ / "generated/sfx_thud.wav", std::ios::binary) << encodeWav(bad, 44100);
  fs::remove(root_ / "generated/music_theme.wav");
  g = checkCommittedAudio(root_);
  std::string all;
  for (const auto& e : g.errors) all += e.text() + "\n";
  for (const char* expected : {"thud.json: dc: the clip leans ", "thud.json: flat tops: ", "thud.json: start: starts at 30.0 %",
                               "music_theme.wav: missing"})
    EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
}

TEST_F(Generator, AFolderWithoutEffectsIsAFault) {
  // This folder has no mix.json either, so the test searches the joined messages instead of
  // expecting one at a fixed place.
  const Generation g = generateAudio(root_ / "nowhere");
  ASSERT_FALSE(g.ok());
  std::string all;
  for (const auto& e : g.errors) all += e.text() + "\n";
  EXPECT_NE(all.find("no sound effects"), std::string::npos) << all;
}

// What the game ships: every slot the game plays by index has a clip the engine can load.
TEST(ShippedAudio, EveryIndexTheGameUsesHasAClip) {
  // The table names below are relative to this root, so it has to be set before either table is
  // loaded.
  Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
  std::vector<std::string> errors;
  const AudioClipTable effects = AudioClipTable::load("Audio/SoundEffectClips", &errors);
  const AudioClipTable music = AudioClipTable::load("Audio/MusicClips", &errors);
  for (const auto& e : errors) ADD_FAILURE() << e;
  ASSERT_GE(effects.size(), 56u) << "the effect slots run up to the shield's 55";
  ASSERT_GE(music.size(), 6u) << "title, stage loading, boss warning, boss fight, victory, the first stage";
  std::uintmax_t bytes = 0;
  // ASSERT_TRUE returns from the function it stands in and needs that function to return void, so
  // the lambda returns nothing and adds to bytes by reference.
  auto check = [&](const AudioClipTable& table, size_t count, const char* what) {
    for (int i = 0; i < static_cast<int>(count); ++i) {
      auto clip = table.at(i);
      ASSERT_TRUE(clip) << what << " " << i;
      EXPECT_TRUE(clip->available()) << clip->path();
      EXPECT_GT(clip->lengthSeconds(), 0.02) << clip->path();
      // file_size throws when the file is missing, so an unavailable clip is only reported above
      // and not measured.
      if (clip->available()) bytes += fs::file_size(clip->file());
    }
  };
  check(effects, effects.size(), "effect");
  check(music, music.size(), "music");
  EXPECT_LT(bytes, 8u << 20) << "the generated clips count against the download";
  // Short effects stay short; the loops are long enough not to nag.
  for (int i : {0, 2, 4, 9, 13, 14, 15, 22, 42, 55}) EXPECT_LT(effects.at(i)->lengthSeconds(), 0.6) << i;
  for (int i : {0, 3, 5}) EXPECT_GT(music.at(i)->lengthSeconds(), 15.0) << i;
  // Each event has its own sound: a coin is not a switch, a landing is not a slam.
  std::map<std::string, int> owner;
  for (int i = 0; i < static_cast<int>(effects.size()); ++i) {
    // try_emplace keeps the first slot that used a path, so on a repeat it->second names the
    // earlier slot for the message. Paths are compared, not the sound itself.
    auto [it, fresh] = owner.try_emplace(effects.at(i)->path(), i);
    EXPECT_TRUE(fresh) << "effects " << it->second << " and " << i << " share " << effects.at(i)->path();
  }
}

// The files are only worth shipping if the real mixer decodes them.
TEST(ShippedAudio, TheMixerReadsEveryClip) {
  // SDL reads the variable when audio starts, so it is set before the backend opens. The dummy
  // driver needs no sound card, and a driver chosen from outside is kept.
  if (!SDL_getenv("SDL_AUDIODRIVER")) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
  // Created before the engine and the backend so that it also catches what they log while
  // starting. The last check relies on this log alone, as nothing is read from play() itself.
  LogCapture log;
  Engine engine;
  auto backend = SdlMixerBackend::open();
  ASSERT_TRUE(backend) << log.text();
  for (const char* table : {"Audio/SoundEffectClips", "Audio/MusicClips"}) {
    const AudioClipTable clips = AudioClipTable::load(table);
    for (int i = 0; i < static_cast<int>(clips.size()); ++i) {
      if (!clips.at(i)) continue;
      backend->play(AudioChannel::Effects, *clips.at(i), false);
      backend->stop(AudioChannel::Effects);
    }
  }
  EXPECT_FALSE(log.contains("cannot read sound")) << log.text();
}

} // namespace
} // namespace duskrun::sfxgen
