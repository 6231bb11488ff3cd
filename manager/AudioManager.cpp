/*
 * Plays music and sound effects through two engine sources, one for each kind. When the component
 * is created, any clip list still empty is filled from its table; later calls check an index
 * against the list before handing the clip to a source. Without an audio system the calls do
 * nothing audible.
 */
#include "manager/AudioManager.h"

#include "engine/audio/AudioClipTable.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace duskrun {

DUSKRUN_COMPONENT(AudioManager) {
  type.field("musicclips", &AudioManager::musicclips)
      .field("soundeffectclips", &AudioManager::soundeffectclips)
      .field("musictable", &AudioManager::musictable)
      .field("soundeffecttable", &AudioManager::soundeffecttable)
      .operation("PlaySoundEffect", &AudioManager::PlaySoundEffect);
}

namespace {

void fillFrom(const std::string& table, std::vector<AudioClipRef>& list) {
  // A list that already has clips wins over its table, so the two are never mixed. Table order
  // becomes list order, which is what the play calls index by.
  if (table.empty() || !list.empty()) return;
  const AudioClipTable clips = AudioClipTable::load(table);
  for (size_t i = 0; i < clips.size(); ++i) list.push_back({clips.at(static_cast<int>(i))});
}

} // namespace

void AudioManager::onCreated() {
  fillFrom(musictable, musicclips);
  fillFrom(soundeffecttable, soundeffectclips);
}

AudioSource* AudioManager::audio() const {
  AudioSystem* system = AudioSystem::current();
  return system ? &system->music() : nullptr;
}

AudioSource* AudioManager::soundeffectaudio() const {
  AudioSystem* system = AudioSystem::current();
  return system ? &system->effects() : nullptr;
}

const AudioClipRef* AudioManager::clipAt(const std::vector<AudioClipRef>& list, int index, const char* what) const {
  // Rejects indexes outside the list and entries that hold no clip: with 3 clips, 3 and -1 both
  // log a warning and give null.
  if (index < 0 || index >= static_cast<int>(list.size()) || !list[static_cast<size_t>(index)]) {
    logWarning("no ", what, " clip ", index);
    return nullptr;
  }
  return &list[static_cast<size_t>(index)];
}

void AudioManager::ChangeMusic(std::uint8_t clipindex) {
  AudioSource* source = audio();
  const AudioClipRef* clip = clipAt(musicclips, clipindex, "music");
  if (!source || !clip) return;
  source->setClip(clip->clip);
  source->play();
}

void AudioManager::StopMusic(bool isstop) {
  // False starts the source again with whatever clip it already has.
  if (AudioSource* source = audio()) isstop ? source->stop() : source->play();
}

void AudioManager::PlaySoundEffect(int clipindex) {
  AudioSource* source = soundeffectaudio();
  const AudioClipRef* clip = clipAt(soundeffectclips, clipindex, "sound effect");
  if (source && clip) source->playOneShot(clip->clip);
}

void AudioManager::PlaySoundEffectIndepent(const AudioClipRef& clip) {
  if (AudioSource* source = soundeffectaudio(); source && clip) source->playOneShot(clip.clip);
}

void AudioManager::StopSoundEffect(bool isstop) {
  if (AudioSource* source = soundeffectaudio()) isstop ? source->stop() : source->play();
}

void AudioManager::ChangeVolumn(std::uint8_t opt, float value) {
  // 0 picks music and 1 sound effects; other values leave both volumes alone.
  AudioSource* source = opt == 0 ? audio() : (opt == 1 ? soundeffectaudio() : nullptr);
  if (source) source->setVolume(value);
}

} // namespace duskrun
