#pragma once
// Plays sounds for the object it sits on, on the effects source: its own clip, or
// one of a clip table by index. Content wires it up, e.g. a button's click calls
// "Play", an animation event calls "PlayIndex" with the effect's number.
#include "engine/audio/AudioClipRef.h"
#include "engine/audio/AudioClipTable.h"
#include "engine/core/Component.h"

#include <optional>
#include <string>

namespace duskrun {

class AudioClipPlayer : public Component {
public:
  AudioClipRef clip;
  // Resource path of a clip table ("Audio/UISounds"); read once, on first use.
  std::string table;
  // The table entry "Play" uses when there is no own clip.
  int index = 0;
  // Music instead of effects: the clip replaces the music and loops.
  bool music = false;

  void play();
  void playIndex(int clipIndex);
  void stop();

private:
  const AudioClipTable& clips();
  void start(const std::shared_ptr<const AudioClip>& c);
  std::optional<AudioClipTable> table_;
  std::string tableLoaded_;
};

} // namespace duskrun
