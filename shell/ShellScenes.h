#pragma once
// The game's scenes by build index (content/Scenes/build.json).
namespace duskrun {

class ShellScenes {
public:
  static constexpr int kTitle = 0;
  static constexpr int kHome = 1;
  static constexpr int kStage = 2;
};

} // namespace duskrun
