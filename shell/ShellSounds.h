#pragma once
// The music clips and sound effects the screens around the stage play, by their
// index in the audio manager's clip tables.
#include <cstdint>

namespace duskrun {

class ShellSounds {
public:
  // Music.
  static constexpr std::uint8_t kTitleTheme = 0;
  static constexpr std::uint8_t kStageLoading = 1;
  static constexpr std::uint8_t kHomeTheme = 6;
  // Sound effects.
  static constexpr int kConfirm = 0;
  static constexpr int kStart = 5;
  static constexpr int kDoor = 7;
};

} // namespace duskrun
