/*
 * Checks sound from clip files and clip tables, through the music and effects channels, down to
 * the backend that plays it. The fixture gives each test a temporary content folder with generated
 * sounds and a table that has deliberate bad entries. Most playback tests build an AudioSystem
 * from a default SystemConfig, which records events instead of making sound, and compare that
 * list; one test uses the SDL mixer. In the recording tests time passes only through
 * engine.runFrame, so the system is added to the engine where frames matter. It is declared after
 * the engine and destroyed first, so it must be removed before the test ends.
 */
#include "engine/assets/Content.h"
#include "engine/audio/AudioClipPlayer.h"
#include "engine/audio/AudioClipRef.h"
#include "engine/audio/AudioClipTable.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace duskrun {
namespace {

namespace fs = std::filesystem;

// A content folder of its own with a few generated sounds, so the tests do not
// depend on which sounds the game ships.
class AudioContent : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and the test name together keep tests that run at the same time apart. The
    // folder is still removed first, since an earlier process may have had the same id.
    root_ = fs::temp_directory_path() / ("duskrun-audio-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "audio");
    writeWav("audio/blip.wav", 0.25);
    writeWav("audio/long.wav", 2.0);
    // The tests rely on these positions: 0 and 2 are good clips, 1 is an empty slot, 3 names a
    // file that does not exist and 4 is not a path at all.
    writeFile("audio/sfx.json", R"({"type": "AudioClipTable", "clips": ["audio/blip.wav", null, "audio/long.wav", "audio/gone.wav", 7]})");
    Content::instance().setRoot(root_);
    Content::instance().clearErrors();
    // Each test writes the same paths into a new folder, so clips kept from an earlier test must
    // be forgotten.
    AudioClip::clearCache();
  }
  void TearDown() override {
    AudioClip::clearCache();
    // The content root is shared by the whole process, so it is put back before the temporary
    // folder goes.
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    fs::remove_all(root_);
  }
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // when the call returns.
  void writeFile(const std::string& path, const std::string& text) { std::ofstream(root_ / path) << text; }
  // 8 kHz mono 16-bit square wave.
  void writeWav(const std::string& path, double seconds) {
    // Two bytes a sample: 0.25 s gives 2000 samples and 4000 bytes.
    const std::uint32_t rate = 8000, samples = static_cast<std::uint32_t>(rate * seconds), bytes = samples * 2;
    std::ofstream out(root_ / path, std::ios::binary);
    // Numbers go out in the machine's own byte order, so the little-endian WAV format needs a
    // little-endian machine here.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: the header is 44 bytes, so 36 of
    // them count, plus the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    // The sign flips every 20 samples, so one wave takes 40 samples, which is 200 Hz at this rate.
    // The cast keeps the bit pattern of -6000, which a reader of signed samples gets back.
    for (std::uint32_t i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>((i / 20) % 2 ? 6000 : -6000));
  }
  fs::path root_;
};

TEST_F(AudioContent, ClipTableKeepsIndicesThroughBadEntries) {
  LogCapture log;
  std::vector<std::string> errors;
  AudioClipTable table = AudioClipTable::load("audio/sfx", &errors);
  // Bad entries keep their place; dropping them would shift the numbers of the clips behind them.
  ASSERT_EQ(table.size(), 5u);
  ASSERT_TRUE(table.at(0));
  EXPECT_TRUE(table.at(0)->available());
  EXPECT_NEAR(table.at(0)->lengthSeconds(), 0.25, 1e-3);
  EXPECT_EQ(table.at(1), nullptr);
  EXPECT_EQ(table.at(2)->path(), "audio/long.wav");
  // Missing file: a clip that is silence, said in the log.
  ASSERT_TRUE(table.at(3));
  EXPECT_FALSE(table.at(3)->available());
  EXPECT_TRUE(log.contains("gone.wav is missing"));
  EXPECT_EQ(table.at(4), nullptr);
  // Only the 7 is an error of the table. A null is an allowed empty slot, and the missing file is
  // reported in the log instead.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("clips[4]"), std::string::npos);
  EXPECT_EQ(table.at(99), nullptr);
  EXPECT_EQ(table.at(-1), nullptr);
  EXPECT_TRUE(log.contains("no clip 99"));
}

TEST_F(AudioContent, RecordingBackendWritesDownWhatPlayedAndWhen) {
  LogCapture log;
  Engine engine;
  AudioSystem audio{SystemConfig{}};
  ASSERT_TRUE(audio.recording());
  engine.addSystem(&audio, 500);
  AudioClipTable table = AudioClipTable::load("audio/sfx");
  // One frame of half a second runs first, so the sounds below are recorded at frame 1 and time
  // 0.5.
  engine.runFrame(0.5);
  audio.music().setClip(table.at(2));
  audio.music().play();
  // Two one-shots in one frame both play.
  audio.effects().playOneShot(table.at(0));
  audio.effects().playOneShot(table.at(0));
  // A missing clip is silence: nothing plays, nothing breaks.
  audio.effects().playOneShot(table.at(3));
  audio.effects().playOneShot(nullptr);
  engine.runFrame(0.5);
  // Playing the clip already playing starts it again.
  audio.music().play();
  audio.music().setVolume(1.7f);
  audio.effects().setVolume(0.25f);
  audio.effects().stop();
  const auto& events = audio.recording()->events();
  // The seven are the music, two one-shots, the music again, two volume changes and the stop.
  // Setting a clip, a missing clip and a null clip leave no event.
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[0].kind, AudioEvent::Kind::Play);
  EXPECT_EQ(events[0].channel, AudioChannel::Music);
  EXPECT_EQ(events[0].clip, "audio/long.wav");
  // Music loops unless told otherwise, while a one-shot on the effects channel does not.
  EXPECT_TRUE(events[0].loop);
  EXPECT_EQ(events[0].frame, 1);
  EXPECT_DOUBLE_EQ(events[0].time, 0.5);
  EXPECT_EQ(events[1].clip, "audio/blip.wav");
  EXPECT_EQ(events[2].clip, "audio/blip.wav");
  EXPECT_FALSE(events[2].loop);
  EXPECT_EQ(events[3].frame, 2);
  EXPECT_EQ(events[3].channel, AudioChannel::Music);
  EXPECT_FLOAT_EQ(events[4].volume, 1.0f); // clamped
  EXPECT_FLOAT_EQ(audio.music().volume(), 1.0f);
  EXPECT_EQ(events[5].channel, AudioChannel::Effects);
  EXPECT_FLOAT_EQ(events[5].volume, 0.25f);
  EXPECT_EQ(events[6].kind, AudioEvent::Kind::Stop);
  EXPECT_FALSE(audio.effects().isPlaying());
  // Stopping the effects leaves the music channel alone.
  EXPECT_TRUE(audio.music().isPlaying());
  audio.music().stop();
  EXPECT_FALSE(audio.music().isPlaying());
  engine.removeSystem(&audio);
}

TEST_F(AudioContent, OneShotsEndAfterTheirLength) {
  Engine engine;
  AudioSystem audio{SystemConfig{}};
  engine.addSystem(&audio, 500);
  audio.effects().playOneShot(AudioClip::get("audio/blip.wav"));
  EXPECT_TRUE(audio.effects().isPlaying());
  engine.runFrame(0.2);
  EXPECT_TRUE(audio.effects().isPlaying());
  // Together the two frames make 0.3 s, past the clip's 0.25 s; after the first, at 0.2 s, it had
  // to be still playing.
  engine.runFrame(0.1);
  EXPECT_FALSE(audio.effects().isPlaying());
  // Music set not to loop ends too.
  audio.music().setLoop(false);
  audio.music().playOneShot(AudioClip::get("audio/blip.wav"));
  engine.runFrame(0.3);
  EXPECT_FALSE(audio.music().isPlaying());
  engine.removeSystem(&audio);
}

TEST_F(AudioContent, DumpSectionListsWhatPlayedSinceTheLastDump) {
  Engine engine;
  AudioSystem audio{SystemConfig{}};
  engine.addSystem(&audio, 500);
  engine.runFrame(1.0 / 90.0);
  audio.effects().playOneShot(AudioClip::get("audio/blip.wav"));
  // Taking a dump empties the list of played sounds, so the second dump has none even though no
  // frame ran in between.
  nlohmann::json first = engine.dump();
  ASSERT_TRUE(first.contains("audio"));
  ASSERT_EQ(first["audio"]["played"].size(), 1u);
  EXPECT_EQ(first["audio"]["played"][0]["clip"], "audio/blip.wav");
  EXPECT_EQ(first["audio"]["played"][0]["source"], "effects");
  EXPECT_EQ(first["audio"]["played"][0]["frame"], 1);
  // The music entry describes the channel's present state and is there even when no music was
  // played.
  EXPECT_EQ(first["audio"]["music"]["playing"], false);
  nlohmann::json second = engine.dump();
  EXPECT_TRUE(second["audio"]["played"].empty());
  engine.removeSystem(&audio);
}

TEST_F(AudioContent, VolumeThatIsNotANumberIsRefused) {
  LogCapture log;
  Engine engine;
  AudioSystem audio{SystemConfig{}};
  audio.music().setVolume(0.4f);
  // Clamping to a range does not catch NaN, because comparisons with it are false, so it needs its
  // own check. The earlier volume stays.
  audio.music().setVolume(std::nanf(""));
  EXPECT_FLOAT_EQ(audio.music().volume(), 0.4f);
  EXPECT_TRUE(log.contains("not a number"));
}

TEST_F(AudioContent, ClipFieldReadsAPath) {
  LogCapture log;
  AudioClipRef ref;
  std::vector<std::string> errors;
  FieldContext context;
  context.errors = &errors;
  FieldCodec<AudioClipRef>::read(ref, Json("audio/blip.wav"), context);
  ASSERT_TRUE(ref);
  EXPECT_EQ(FieldCodec<AudioClipRef>::write(ref), Json("audio/blip.wav"));
  // A value of the wrong type clears the field instead of leaving the previous clip in it, and
  // adds one error.
  FieldCodec<AudioClipRef>::read(ref, Json(12), context);
  EXPECT_FALSE(ref);
  EXPECT_EQ(errors.size(), 1u);
  // Outside the content folder: refused, silence.
  FieldCodec<AudioClipRef>::read(ref, Json("../../etc/passwd"), context);
  // The field does hold a clip here, one that is not available, so calling through get() works.
  EXPECT_FALSE(ref.get()->available());
}

// The real mixer on SDL's dummy audio driver: clips load and play, a damaged file is
// silence with a log line.
TEST_F(AudioContent, SdlMixerPlaysOnTheDummyDriver) {
  // SDL reads the variable when audio is opened, so it must be set before that. A driver already
  // chosen in the environment is kept.
  if (!SDL_getenv("SDL_AUDIODRIVER")) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  LogCapture log;
  writeFile("audio/broken.wav", "RIFF not really");
  AudioClip::clearCache();
  Engine engine;
  auto backend = SdlMixerBackend::open();
  ASSERT_TRUE(backend) << log.text();
  AudioSystem audio(std::move(backend));
  // Only the recording backend offers an event list, so this confirms that the real mixer is in
  // use.
  EXPECT_FALSE(audio.recording());
  audio.music().setClip(AudioClip::get("audio/long.wav"));
  audio.music().play();
  EXPECT_TRUE(audio.music().isPlaying());
  audio.effects().playOneShot(AudioClip::get("audio/blip.wav"));
  audio.effects().playOneShot(AudioClip::get("audio/broken.wav"));
  EXPECT_TRUE(log.contains("broken.wav"));
  // The damaged clip was asked for last, and it must not cut off the blip that is already playing.
  EXPECT_TRUE(audio.effects().isPlaying());
  audio.effects().stop();
  EXPECT_FALSE(audio.effects().isPlaying());
  EXPECT_TRUE(audio.music().isPlaying());
  audio.music().stop();
  EXPECT_FALSE(audio.music().isPlaying());
}

TEST_F(AudioContent, ClipPlayerPlaysItsClipOrATableEntryByName) {
  LogCapture log;
  Engine engine;
  AudioSystem audio{SystemConfig{}};
  engine.addSystem(&audio, 500);
  SceneObject* button = engine.world().createObject("Button");
  auto* player = button->addComponent<AudioClipPlayer>();
  player->table = "audio/sfx";
  player->index = 2;
  // The way a button's click or an animation event reaches it.
  EXPECT_EQ(button->sendMessage("Play"), 1);
  // The number in the message picks the entry for this call, whatever the player's index says.
  EXPECT_EQ(button->sendMessage("PlayIndex", 0), 1);
  // Once a clip is set, Play uses it and no longer looks at the table and index.
  player->clip.clip = AudioClip::get("audio/blip.wav");
  button->sendMessage("Play");
  // From here the player uses the music channel, so the next sound is recorded there and loops.
  player->music = true;
  button->sendMessage("PlayIndex", 2);
  button->sendMessage("PlayIndex", 1); // an empty slot: nothing, and a log line
  const auto& events = audio.recording()->events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].clip, "audio/long.wav");
  EXPECT_EQ(events[1].clip, "audio/blip.wav");
  EXPECT_EQ(events[2].clip, "audio/blip.wav");
  EXPECT_EQ(events[2].channel, AudioChannel::Effects);
  EXPECT_EQ(events[3].channel, AudioChannel::Music);
  EXPECT_TRUE(events[3].loop);
  EXPECT_TRUE(log.contains("clip 1 is an empty slot"));
  auto* bare = engine.world().createObject("Bare")->addComponent<AudioClipPlayer>();
  // With nothing to play, the call only writes a log line.
  bare->play();
  EXPECT_TRUE(log.contains("neither a clip nor a table"));
  engine.removeSystem(&audio);
}

TEST_F(AudioContent, ShippedInterfaceSoundsAreThere) {
  // Leaves the generated sounds and reads the game's own content; TearDown clears the cached clips
  // again.
  Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
  std::vector<std::string> errors;
  AudioClipTable table = AudioClipTable::load("Audio/UISounds", &errors);
  EXPECT_TRUE(errors.empty());
  ASSERT_GE(table.size(), 2u);
  for (int i = 0; i < static_cast<int>(table.size()); ++i) {
    ASSERT_TRUE(table.at(i)) << i;
    EXPECT_TRUE(table.at(i)->available()) << table.at(i)->path();
    EXPECT_GT(table.at(i)->lengthSeconds(), 0.0) << table.at(i)->path();
  }
}

} // namespace
} // namespace duskrun
