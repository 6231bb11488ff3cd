/*
 * Makes sound clips and their index tables from parameter files, or holds clips made earlier to
 * the same rules. Both public functions run walk, which loads the mix rules, parses the parameter
 * files, claims table slots and passes each parsed one to a shared finishing step that renders or
 * reads back, then measures. Faults gather in one Generation instead of stopping the run, so a
 * single run can report many. Output files survive only if no fault was recorded.
 */
#include "tools/sfxgen/AudioGenerator.h"

#include "engine/platform/FileIO.h"
#include "tools/sfxgen/AudioParser.h"
#include "tools/sfxgen/MixRules.h"
#include "tools/sfxgen/WavWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <map>

namespace duskrun::sfxgen {
namespace {

namespace fs = std::filesystem;

// A folder that cannot be opened gives an empty list through the error code; the caller decides
// whether that is a fault.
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
  // Keeps a reference to the Generation, which must outlive it.
  Slots(std::string what, Generation& out) : what_(std::move(what)), out_(out) {}
  // The first claim stays. The fault is put on the later file and names the earlier one, so both
  // can be found.
  void claim(int index, const std::string& clip, const std::string& file, const std::string& field) {
    auto [it, fresh] = slots_.try_emplace(index, Claim{clip, file});
    if (!fresh)
      out_.errors.push_back({file, field, what_ + " slot " + std::to_string(index) + " is already filled by " +
                                              it->second.file});
  }
  // A clip's place in the list is its slot number, so gaps must be written as null. Slots 0 and 3
  // give four entries, with nulls and warnings for 1 and 2. The map is sorted, so its last key
  // gives the size.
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

// The common form of rendered and read-back clips, so measuring treats them alike.
struct Clip {
  std::vector<float> samples;
  int rate = 0;
};

// Without rules the walk still goes on, unmeasured, so that faults in the parameter files are
// reported in the same run.
std::optional<MixRules> loadRules(const fs::path& audioFolder, Generation& out) {
  const fs::path path = audioFolder / kMixFile;
  auto text = readFile(path);
  if (!text) {
    out.errors.push_back({path.string(), "", "cannot be read: it holds the loudness of every mix group"});
    return std::nullopt;
  }
  return parseMixRules(*text, path.string(), out.errors);
}

// The committed file of a clip, read back as samples.
std::optional<Clip> readCommitted(const fs::path& audioFolder, const std::string& name, Generation& out) {
  const fs::path path = audioFolder / name;
  auto bytes = readFile(path);
  if (!bytes) {
    out.errors.push_back({path.string(), "", "missing: run duskrun-sfxgen"});
    return std::nullopt;
  }
  std::string why;
  auto wav = decodeWav(*bytes, why);
  if (!wav) {
    out.errors.push_back({path.string(), "", why});
    return std::nullopt;
  }
  return Clip{std::move(wav->samples), wav->rate};
}

// Measures a clip and holds it to its group's rules.
void measure(const Clip& clip, bool loop, const std::string& group, const std::string& name, const std::string& file,
             const MixRules& rules, Generation& out) {
  const LoudnessGroup* rule = rules.find(group);
  if (!rule) {
    out.errors.push_back({file, "group", "no mix group is named '" + group + "' in " + kMixFile});
    return;
  }
  const ClipMeasure m = measureClip(clip.samples, clip.rate, loop);
  checkClip(m, *rule, file, out.errors);
  // Reported even when checkClip found a fault, so the measured values can be seen beside the
  // complaint.
  out.clips.push_back({file, name, group, m});
}

// Every parameter file in sorted order: its clip made (or read back when `committed`),
// measured and claimed in its table.
Generation walk(const fs::path& audioFolder, const std::string& contentFolder, bool committed) {
  Generation out;
  const auto rules = loadRules(audioFolder, out);
  Slots effects("sound effect", out), music("music", out);
  // Table entries carry this prefix and output names do not: "Audio/generated/sfx_dash.wav" in the
  // table is the file "generated/sfx_dash.wav".
  const std::string prefix = contentFolder.empty() ? "" : contentFolder + "/";
  auto finish = [&](const std::string& name, bool loop, const std::string& group, const std::string& file,
                    const std::function<Clip()>& render) {
    // The render callback is not run for committed clips, so checking costs no synthesis.
    std::optional<Clip> clip = committed ? readCommitted(audioFolder, name, out) : std::optional<Clip>(render());
    if (!clip) return;
    if (rules) measure(*clip, loop, group, name, file, *rules, out);
    if (!committed) out.files.push_back({name, encodeWav(clip->samples, clip->rate)});
  };

  const auto soundFiles = jsonFiles(audioFolder / "sfx");
  // A lack of effects is a fault, while an empty music folder passes without a word.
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
    const std::string name = "generated/sfx_" + sound->name + ".wav";
    // One effect may fill several slots; they all name the same clip, which is rendered once.
    for (size_t i = 0; i < sound->indices.size(); ++i)
      effects.claim(sound->indices[i], prefix + name, file, "indices[" + std::to_string(i) + "]");
    finish(name, false, sound->group, file, [&] { return Clip{renderSound(*sound, kSoundRate), kSoundRate}; });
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
    const std::string name = "generated/music_" + song->name + ".wav";
    music.claim(song->index, prefix + name, file, "index");
    finish(name, song->loop, song->group, file, [&] { return Clip{renderSong(*song), song->rate}; });
  }

  // Building a table also records its gap warnings, so both are built before the early return;
  // failed and checking runs then show the warnings too.
  const std::string effectTable = effects.table(), musicTable = music.table();
  if (!out.ok() || committed) {
    out.files.clear();
    return out;
  }
  out.files.push_back({kSoundTable, effectTable});
  out.files.push_back({kMusicTable, musicTable});
  return out;
}

} // namespace

Generation generateAudio(const fs::path& audioFolder, const std::string& contentFolder) {
  return walk(audioFolder, contentFolder, false);
}

// The empty content folder affects only table entries, and the tables are not handed out here.
Generation checkCommittedAudio(const fs::path& audioFolder) { return walk(audioFolder, "", true); }

} // namespace duskrun::sfxgen
