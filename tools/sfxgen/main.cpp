// duskrun-sfxgen: content/Audio/sfx/*.json + music/*.json → content/Audio/generated/*.wav
// and the clip tables SoundEffectClips.json and MusicClips.json.
#include "engine/core/Log.h"
#include "engine/platform/FileIO.h"
#include "tools/sfxgen/AudioGenerator.h"

#include <iostream>
#include <string>

namespace {

int usage() {
  std::cerr << "usage: duskrun-sfxgen [--audio DIR] [--out DIR] [--content-path PATH]\n"
               "  --audio         folder with sfx/ and music/ (default content/Audio)\n"
               "  --out           folder generated/ and the clip tables go to (default: the --audio folder)\n"
               "  --content-path  the output folder as the game names it inside content/ (default Audio)\n";
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  using namespace duskrun;
  std::filesystem::path audio = "content/Audio";
  std::filesystem::path out;
  std::string contentPath = "Audio";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (arg == "--audio") audio = value;
    else if (arg == "--out") out = value;
    else if (arg == "--content-path") contentPath = value;
    else return usage();
  }
  if (out.empty()) out = audio;

  sfxgen::Generation generation = sfxgen::generateAudio(audio, contentPath);
  for (const auto& w : generation.warnings) logWarning(w);
  if (!generation.ok()) {
    for (const auto& e : generation.errors) logError(e.text());
    logError("nothing was written: ", generation.errors.size(), " fault(s) in ", audio.string());
    return 1;
  }
  bool written = true;
  size_t bytes = 0;
  for (const auto& file : generation.files) {
    written = writeFileAtomic(out / file.name, file.bytes, 0644) && written;
    bytes += file.bytes.size();
  }
  if (!written) return 1;
  logInfo("wrote ", generation.files.size(), " files (", bytes / 1024, " KiB) to ", out.string());
  return 0;
}
