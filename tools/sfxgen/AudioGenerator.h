#pragma once
// content/Audio/sfx/*.json and music/*.json → the clips in generated/ and the two
// clip tables the game loads by index. Nothing is written unless every file is sound.
#include "tools/sfxgen/ClipMeasure.h"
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

// What one clip measured, for the tool's report.
struct ClipReport {
  std::string file;  // the parameter file
  std::string clip;  // "generated/sfx_dash.wav"
  std::string group; // its mix group
  ClipMeasure measure;
};

struct Generation {
  Diagnostics errors;
  std::vector<std::string> warnings;
  std::vector<OutputFile> files;
  std::vector<ClipReport> clips;
  bool ok() const { return errors.empty(); }
};

// `contentFolder` is the output folder as the game names it inside content/ ("Audio"),
// which is how the tables refer to the clips. Every clip is measured against the mix
// rules (mix.json in `audioFolder`); one that breaks them is a fault like a bad field.
Generation generateAudio(const std::filesystem::path& audioFolder, const std::string& contentFolder = "Audio");

// The same rules on the clips already in `audioFolder`/generated/, read instead of
// made; writes nothing (Generation::files stays empty).
Generation checkCommittedAudio(const std::filesystem::path& audioFolder);

} // namespace duskrun::sfxgen
