// Music and sound effects by index, heard through the silent recording back end.
#include "engine/assets/Content.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "manager/AudioManager.h"

#include <gtest/gtest.h>

namespace duskrun {
namespace {

// Plays music and effects by index through an AudioManager and reads back the events the recording
// back end kept. The fixture puts the same two files in both clip lists, the click at index 0 and
// the move at index 1, so a wrong index shows up as a wrong file name. One test stands outside the
// fixture and lets onCreated fill the lists from the named tables.
class AudioManagerTest : public ::testing::Test {
protected:
  Engine engine;
  AudioSystem system{std::make_unique<RecordingAudioBackend>()};
  AudioManager* audio = nullptr;

  void SetUp() override {
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    engine.addSystem(&system, 500);
    audio = engine.world().createObject("manager")->addComponent<AudioManager>();
    for (const char* file : {"Audio/ui_click.wav", "Audio/ui_move.wav"}) {
      audio->musicclips.push_back({AudioClip::get(file)});
      audio->soundeffectclips.push_back({AudioClip::get(file)});
    }
  }
  // The system member is declared after the engine and is destroyed before it, so it has to leave
  // the engine here or the engine would hold a pointer to a dead system.
  void TearDown() override { engine.removeSystem(&system); }
  const std::vector<AudioEvent>& heard() { return system.recording()->events(); }
};

TEST_F(AudioManagerTest, MusicRestartsEvenWhenTheSameClipIsAsked) {
  audio->ChangeMusic(1);
  audio->ChangeMusic(1);
  ASSERT_EQ(heard().size(), 2u);
  for (const AudioEvent& e : heard()) {
    EXPECT_EQ(e.kind, AudioEvent::Kind::Play);
    EXPECT_EQ(e.channel, AudioChannel::Music);
    EXPECT_EQ(e.clip, "Audio/ui_move.wav");
  }
}

TEST_F(AudioManagerTest, EffectsOverlapAndUnknownIndicesAreSilent) {
  audio->PlaySoundEffect(0);
  audio->PlaySoundEffect(1);
  // Only 0 and 1 exist in a list of two: 7 lies past the end and -1 before the start.
  audio->PlaySoundEffect(7);
  audio->PlaySoundEffect(-1);
  ASSERT_EQ(heard().size(), 2u) << "both clips of the frame play; missing ones are nothing";
  EXPECT_EQ(heard()[0].clip, "Audio/ui_click.wav");
  EXPECT_EQ(heard()[1].clip, "Audio/ui_move.wav");
}

TEST_F(AudioManagerTest, VolumesGoToTheirSourceOnly) {
  audio->ChangeVolumn(0, 0.25f);
  audio->ChangeVolumn(1, 0.5f);
  // Index 2 belongs to neither source, so the 0.75 must not turn up in either volume below.
  audio->ChangeVolumn(2, 0.75f);
  EXPECT_FLOAT_EQ(system.music().volume(), 0.25f);
  EXPECT_FLOAT_EQ(system.effects().volume(), 0.5f);
}

TEST(AudioManagerTables, FillEmptyListsFromTheGamesClipTables) {
  Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
  Engine engine;
  SceneObject* holder = engine.world().createObject("manager");
  auto* audio = holder->addComponent<AudioManager>();
  audio->soundeffecttable = "Audio/SoundEffectClips";
  audio->musictable = "Audio/MusicClips";
  audio->onCreated();
  // Stops the test on a short list, because the loop below indexes up to 55 without a check.
  ASSERT_GE(audio->soundeffectclips.size(), 56u) << "every index up to the shield's 55";
  ASSERT_GE(audio->musicclips.size(), 6u);
  for (int index : {0, 4, 13, 25, 42, 55}) EXPECT_TRUE(audio->soundeffectclips[static_cast<size_t>(index)]) << index;
}

} // namespace
} // namespace duskrun
