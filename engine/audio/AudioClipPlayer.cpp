/*
 * Picks a clip, either the component's own or a table entry, and hands it to the current audio
 * system's music or effects source. Content reaches it through the three named operations, which
 * end in start or stop. Without a current audio system these do nothing.
 */
#include "engine/audio/AudioClipPlayer.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace duskrun {

DUSKRUN_COMPONENT(AudioClipPlayer) {
  type.field("clip", &AudioClipPlayer::clip)
      .field("table", &AudioClipPlayer::table)
      .field("index", &AudioClipPlayer::index)
      .field("music", &AudioClipPlayer::music)
      .operation("Play", &AudioClipPlayer::play)
      .operation("PlayIndex", &AudioClipPlayer::playIndex)
      .operation("Stop", &AudioClipPlayer::stop);
}

const AudioClipTable& AudioClipPlayer::clips() {
  // A table renamed at run time is read afresh.
  if (!table_ || tableLoaded_ != table) {
    // The returned reference is only good until the next call after a rename, which replaces the
    // table held here.
    table_ = table.empty() ? AudioClipTable{} : AudioClipTable::load(table);
    tableLoaded_ = table;
  }
  return *table_;
}

void AudioClipPlayer::start(const std::shared_ptr<const AudioClip>& c) {
  AudioSystem* audio = AudioSystem::current();
  if (!c || !audio) return;
  if (music) {
    audio->music().setClip(c);
    audio->music().setLoop(true);
    audio->music().play();
  } else {
    audio->effects().playOneShot(c);
  }
}

void AudioClipPlayer::play() {
  // The own clip wins over the table even when its file is missing, since such a clip is still
  // non-null.
  if (clip) return start(clip.clip);
  if (table.empty()) {
    logWarning(object().path(), ": the sound player has neither a clip nor a table");
    return;
  }
  start(clips().at(index));
}

void AudioClipPlayer::playIndex(int clipIndex) {
  if (table.empty()) {
    logWarning(object().path(), ": sound ", clipIndex, " asked for, but the sound player has no table");
    return;
  }
  start(clips().at(clipIndex));
}

void AudioClipPlayer::stop() {
  // This stops the shared source, so for effects it also cuts one-shots that other objects
  // started.
  if (AudioSystem* audio = AudioSystem::current()) (music ? audio->music() : audio->effects()).stop();
}

} // namespace duskrun
