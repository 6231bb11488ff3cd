#pragma once
// The game's music and sound effects by index, on the engine's two sources. Lives on
// the persistent game-manager object; stage objects reach it through small forwarding
// operations of their own (StageControl::EvtSoundEffect and the like).
#include "engine/audio/AudioClipRef.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace duskrun {

class AudioSource;

class AudioManager : public Component {
public:
  std::vector<AudioClipRef> musicclips;
  std::vector<AudioClipRef> soundeffectclips;
  // Clip tables in content/ that fill the lists above when a template leaves them empty.
  std::string musictable;
  std::string soundeffecttable;

  void onCreated() override;

  // The engine's sources; null when the game runs without an audio system.
  AudioSource* audio() const;
  AudioSource* soundeffectaudio() const;

  void ChangeMusic(std::uint8_t clipindex);
  void StopMusic(bool isstop);
  void PlaySoundEffect(int clipindex);
  void PlaySoundEffectIndepent(const AudioClipRef& clip);
  void StopSoundEffect(bool isstop);
  void ChangeVolumn(std::uint8_t opt, float value);

private:
  const AudioClipRef* clipAt(const std::vector<AudioClipRef>& list, int index, const char* what) const;
};

} // namespace duskrun
