#include "tools/sfxgen/AudioGenerator.h"

#include "engine/platform/FileIO.h"
#include "tools/sfxgen/AudioParser.h"
#include "tools/sfxgen/WavWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace duskrun::sfxgen {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> jsonFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory order differs between file systems; the output must not.
  std::sort(files.begin(), files.end());
  return files;
}

// Clip paths by slot; a slot claimed twice is a fault, since one of the two sounds
// would silently never play.
class Slots {
public:
  Slots(std::string what, Generation& out) : what_(std::move(what)), out_(out) {}
  void claim(int index, const std::string& clip, const std::string& file, const std::string& field) {
    auto [it, fresh] = slots_.try_emplace(index, Claim{clip, file});
    if (!fresh)
      out_.errors.push_back({file, field, what_ + " slot " + std::to_string(index) + " is already filled by " +
                                              it->second.file});
  }
  std::string table() const {
    nlohmann::ordered_json clips = nlohmann::ordered_json::array();
    const int size = slots_.empty() ? 0 : slots_.rbegin()->first + 1;
    for (int i = 0; i < size; ++i) {
      auto it = slots_.find(i);
      if (it == slots_.end()) {
        out_.warnings.push_back(what_ + " slot " + std::to_string(i) + " has no sound; it stays empty");
        clips.push_back(nullptr);
      } else {
        clips.push_back(it->second.clip);
      }
    }
    return nlohmann::ordered_json{{"type", "AudioClipTable"}, {"clips", clips}}.dump(2) + "\n";
  }

private:
  struct Claim {
    std::string clip;
    std::string file;
  };
  std::string what_;
  Generation& out_;
  std::map<int, Claim> slots_;
};

} // namespace

Generation generateAudio(const fs::path& audioFolder, const std::string& contentFolder) {
  Generation out;
  Slots effects("sound effect", out), music("music", out);
  const std::string prefix = contentFolder.empty() ? "generated/" : contentFolder + "/generated/";

  const auto soundFiles = jsonFiles(audioFolder / "sfx");
  if (soundFiles.empty()) out.errors.push_back({(audioFolder / "sfx").string(), "", "no sound effects (*.json) found"});
  for (const fs::path& path : soundFiles) {
    const std::string file = path.string();
    auto text = readFile(path);
    if (!text) {
      out.errors.push_back({file, "", "cannot be read"});
      continue;
    }
    auto sound = parseSound(*text, path.stem().string(), file, out.errors);
    if (!sound) continue;
    const std::string name = "sfx_" + sound->name + ".wav";
    for (size_t i = 0; i < sound->indices.size(); ++i)
      effects.claim(sound->indices[i], prefix + name, file, "indices[" + std::to_string(i) + "]");
    out.files.push_back({"generated/" + name, encodeWav(renderSound(*sound, kSoundRate), kSoundRate)});
  }

  for (const fs::path& path : jsonFiles(audioFolder / "music")) {
    const std::string file = path.string();
    auto text = readFile(path);
    if (!text) {
      out.errors.push_back({file, "", "cannot be read"});
      continue;
    }
    auto song = parseSong(*text, path.stem().string(), file, out.errors);
    if (!song) continue;
    const std::string name = "music_" + song->name + ".wav";
    music.claim(song->index, prefix + name, file, "index");
    out.files.push_back({"generated/" + name, encodeWav(renderSong(*song), song->rate)});
  }

  if (!out.ok()) {
    out.files.clear();
    return out;
  }
  out.files.push_back({kSoundTable, effects.table()});
  out.files.push_back({kMusicTable, music.table()});
  return out;
}

} // namespace duskrun::sfxgen
