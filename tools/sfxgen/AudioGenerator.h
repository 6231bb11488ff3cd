#pragma once
// content/Audio/sfx/*.json and music/*.json → the clips in generated/ and the two
// clip tables the game loads by index. Nothing is written unless every file is sound.
#include "tools/sfxgen/Diagnostic.h"

#include <filesystem>
#include <string>
#include <vector>

namespace duskrun::sfxgen {

inline constexpr const char* kSoundTable = "SoundEffectClips.json";
inline constexpr const char* kMusicTable = "MusicClips.json";

struct OutputFile {
  std::string name; // relative to the output folder: "generated/sfx_dash.wav"
  std::string bytes;
};

struct Generation {
  Diagnostics errors;
  std::vector<std::string> warnings;
  std::vector<OutputFile> files;
  bool ok() const { return errors.empty(); }
};

// `contentFolder` is the output folder as the game names it inside content/ ("Audio"),
// which is how the tables refer to the clips.
Generation generateAudio(const std::filesystem::path& audioFolder, const std::string& contentFolder = "Audio");

} // namespace duskrun::sfxgen
