// duskrun-sfxgen: content/Audio/sfx/*.json + music/*.json → content/Audio/generated/*.wav
// and the clip tables SoundEffectClips.json and MusicClips.json.
#include "engine/core/Log.h"
#include "engine/platform/FileIO.h"
#include "tools/sfxgen/AudioGenerator.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Returns 2 so that main can end with it directly; a run that fails later returns 1 instead.
int usage() {
  std::cerr << "usage: duskrun-sfxgen [--audio DIR] [--out DIR] [--content-path PATH] [--report] [--check]\n"
               "  --audio         folder with sfx/, music/ and mix.json (default content/Audio)\n"
               "  --out           folder generated/ and the clip tables go to (default: the --audio folder)\n"
               "  --content-path  the output folder as the game names it inside content/ (default Audio)\n"
               "  --report        print every clip's figures: peak, offset, flat tops, ends, loudness\n"
               "  --check         make nothing: hold the clips already in generated/ to the same rules\n";
  return 2;
}

// Prints a row per clip under a heading with the same column widths, so a width changed in one
// format string must change in the other. Offset, start and end are held as fractions and
// multiplied by 100 here.
void printReport(const duskrun::sfxgen::Generation& g) {
  std::printf("%-36s %-8s %7s %6s %8s %5s %6s %6s %8s %8s\n", "clip", "group", "seconds", "peak", "dc %", "flat",
              "start%", "end%", "loud dB", "median");
  for (const auto& c : g.clips) {
    const auto& m = c.measure;
    std::printf("%-36s %-8s %7.3f %6.3f %8.3f %5d %6.2f %6.2f %8.1f %8.1f\n", c.clip.c_str(), c.group.c_str(),
                m.seconds, m.peak, m.dc * 100, m.flatTop, m.start * 100, m.end * 100, m.loudness, m.typical);
  }
}

} // namespace

int main(int argc, char** argv) {
  using namespace duskrun;
  std::filesystem::path audio = "content/Audio";
  std::filesystem::path out;
  std::string contentPath = "Audio";
  bool report = false, check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--report") {
      report = true;
      continue;
    }
    if (arg == "--check") {
      check = true;
      continue;
    }
    // The two flags have been dealt with above, so whatever is left must be followed by a value.
    // An unknown word in last place ends here too.
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (arg == "--audio") audio = value;
    else if (arg == "--out") out = value;
    else if (arg == "--content-path") contentPath = value;
    else return usage();
  }
  // Filled in after the loop so that --audio counts wherever it stands among the arguments.
  if (out.empty()) out = audio;

  sfxgen::Generation generation = check ? sfxgen::checkCommittedAudio(audio) : sfxgen::generateAudio(audio, contentPath);
  if (report) printReport(generation);
  for (const auto& w : generation.warnings) logWarning(w);
  // Leaves before the writing loop, so a single error keeps the whole set of files from being
  // written.
  if (!generation.ok()) {
    for (const auto& e : generation.errors) logError(e.text());
    logError(check ? "the committed clips break the mix rules: " : "nothing was written: ", generation.errors.size(),
             " fault(s) in ", audio.string());
    return 1;
  }
  if (check) {
    logInfo("the ", generation.clips.size(), " clips in ", (audio / "generated").string(), " keep the mix rules");
    return 0;
  }
  bool written = true;
  size_t bytes = 0;
  for (const auto& file : generation.files) {
    // The write stands left of && so that it still runs after an earlier file has failed; the
    // other way round, the first failure would skip the remaining files.
    written = writeFileAtomic(out / file.name, file.bytes, 0644) && written;
    bytes += file.bytes.size();
  }
  if (!written) return 1;
  // Whole KiB, rounded down: 2047 bytes show as 1.
  logInfo("wrote ", generation.files.size(), " files (", bytes / 1024, " KiB) to ", out.string());
  return 0;
}
