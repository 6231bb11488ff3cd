#include "engine/assets/Content.h"
#include "engine/audio/AudioClipTable.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tools/sfxgen/AudioGenerator.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

namespace duskrun::sfxgen {
namespace {

namespace fs = std::filesystem;

class Generator : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("duskrun-sfxgen-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "sfx");
    fs::create_directories(root_ / "music");
  }
  void TearDown() override { fs::remove_all(root_); }
  void write(const std::string& path, const std::string& text) { std::ofstream(root_ / path) << text; }
  void writeSmallSet() {
    write("sfx/blip.json", R"({"indices": [0, 3], "frequency": 880, "envelope": {"sustain": 0.02, "decay": 0.02}})");
    write("sfx/thud.json", R"({"indices": [1], "wave": "noise", "frequency": 200, "envelope": {"sustain": 0.01, "decay": 0.05}})");
    write("music/theme.json", R"({"index": 1, "tempo": 240, "stepsperbeat": 1, "samplerate": 11025,
      "instruments": {"i": {}}, "patterns": {"a": "C4 E4 G4 r"}, "channels": [{"instrument": "i", "sequence": ["a"]}]})");
    write("notes.txt", "not a sound");
  }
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
  ASSERT_TRUE(g.ok()) << g.errors[0].text();
  auto files = byName(g);
  ASSERT_EQ(files.size(), 5u);
  EXPECT_TRUE(files.count("generated/sfx_blip.wav"));
  EXPECT_TRUE(files.count("generated/sfx_thud.wav"));
  EXPECT_TRUE(files.count("generated/music_theme.wav"));

  const auto effects = nlohmann::json::parse(files.at(kSoundTable));
  EXPECT_EQ(effects["type"], "AudioClipTable");
  EXPECT_EQ(effects["clips"], nlohmann::json::parse(R"(["Audio/generated/sfx_blip.wav", "Audio/generated/sfx_thud.wav",
                                                           null, "Audio/generated/sfx_blip.wav"])"));
  const auto music = nlohmann::json::parse(files.at(kMusicTable));
  EXPECT_EQ(music["clips"], nlohmann::json::parse(R"([null, "Audio/generated/music_theme.wav"])"));
  ASSERT_EQ(g.warnings.size(), 2u) << "the two empty slots are mentioned";
  EXPECT_NE(g.warnings[0].find("sound effect slot 2"), std::string::npos) << g.warnings[0];

  const std::string& wav = files.at("generated/music_theme.wav");
  EXPECT_EQ(wav.size(), 44u + 2u * 11025u) << "four steps at 240 bpm are one second";
}

TEST_F(Generator, TheSameInputMakesTheSameBytes) {
  writeSmallSet();
  const auto first = byName(generateAudio(root_));
  const auto second = byName(generateAudio(root_));
  EXPECT_EQ(first, second);
}

TEST_F(Generator, AnyFaultWritesNothingAndEveryFaultIsReported) {
  writeSmallSet();
  write("sfx/twice.json", R"({"indices": [3], "frequency": 440})");
  write("sfx/broken.json", R"({"indices": [5], "frequency": 440, "wave": "buzz"})");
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

TEST_F(Generator, AFolderWithoutEffectsIsAFault) {
  const Generation g = generateAudio(root_ / "nowhere");
  ASSERT_FALSE(g.ok());
  EXPECT_NE(g.errors[0].text().find("no sound effects"), std::string::npos);
}

// What the game ships: every slot the game plays by index has a clip the engine can load.
TEST(ShippedAudio, EveryIndexTheGameUsesHasAClip) {
  Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
  std::vector<std::string> errors;
  const AudioClipTable effects = AudioClipTable::load("Audio/SoundEffectClips", &errors);
  const AudioClipTable music = AudioClipTable::load("Audio/MusicClips", &errors);
  for (const auto& e : errors) ADD_FAILURE() << e;
  ASSERT_GE(effects.size(), 56u) << "the effect slots run up to the shield's 55";
  ASSERT_GE(music.size(), 6u) << "title, stage loading, boss warning, boss fight, victory, the first stage";
  std::uintmax_t bytes = 0;
  auto check = [&](const AudioClipTable& table, size_t count, const char* what) {
    for (int i = 0; i < static_cast<int>(count); ++i) {
      auto clip = table.at(i);
      ASSERT_TRUE(clip) << what << " " << i;
      EXPECT_TRUE(clip->available()) << clip->path();
      EXPECT_GT(clip->lengthSeconds(), 0.02) << clip->path();
      if (clip->available()) bytes += fs::file_size(clip->file());
    }
  };
  check(effects, effects.size(), "effect");
  check(music, music.size(), "music");
  EXPECT_LT(bytes, 8u << 20) << "the generated clips count against the download";
  // Short effects stay short; the loops are long enough not to nag.
  for (int i : {0, 2, 4, 9, 13, 14, 15, 22, 42, 55}) EXPECT_LT(effects.at(i)->lengthSeconds(), 0.6) << i;
  for (int i : {0, 3, 5}) EXPECT_GT(music.at(i)->lengthSeconds(), 15.0) << i;
}

// The files are only worth shipping if the real mixer decodes them.
TEST(ShippedAudio, TheMixerReadsEveryClip) {
  if (!SDL_getenv("SDL_AUDIODRIVER")) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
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
