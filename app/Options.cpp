/*
 * Turns argv into AppOptions in two passes. The first checks each argument against the option
 * table and keeps its raw text in `all`; the second reads that map into typed fields and checks
 * values against the content and the output folders. The first problem found ends the parse with
 * its reason in `error`. Order matters in the second pass: the content folder is settled before
 * ids are looked up in it, and the frame count before dump and screenshot frames are compared with
 * it.
 */
#include "app/Options.h"

#include "engine/assets/Content.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace duskrun {
namespace {

struct OptionInfo {
  const char* name;
  bool takesValue;
  const char* help;
};

// The one table of options. Later features add their line here.
const OptionInfo kOptions[] = {
    {"headless", false, "run without window or sound, faster than real time"},
    {"frames", true, "N: stop after N frames"},
    {"seed", true, "N: seed of the random source (default 1)"},
    {"data-dir", true, "DIR: the player's data folder (default $XDG_DATA_HOME/duskrun)"},
    {"content", true, "DIR: the content folder"},
    {"scene", true, "K: start in scene K (a build index or a scene name)"},
    {"input", true, "FILE: replay a JSON input script"},
    {"dump", true, "FILE@F1,F2,...: write the state of every object at those frames"},
    {"screenshot", true, "FILE@F: write a PNG of frame F"},
    {"physics-debug", false, "draw collider outlines"},
    {"stage", true, "ID: open stage ID straight away (a fresh run)"},
    {"stage-path", true, "PATH: open the stage template at PATH (e.g. Stage/sandbox)"},
    {"continue", false, "continue the run saved in the data folder (its stage, or --stage-path)"},
    {"hero", true, "H: the hero of --stage or --stage-path (a hero the content holds; default 0)"},
    {"difficulty", true, "D: 0 Normal (default) or 1 Hard, for --stage or --stage-path"},
    {"control-type", true, "C: 0 the touch layout (the mouse plays a finger), 1 gamepad or keyboard (default)"},
    {"result-server", true, "URL: where won stages' results go (https://host[:port]; http only to this machine)"},
    {"help", false, "show this help"},
};

const OptionInfo* findOption(const std::string& name) {
  for (const auto& option : kOptions)
    if (name == option.name) return &option;
  return nullptr;
}

// The whole text must be the number: "12" passes, while "", " 7", "+5", "12x" and values outside
// T's range fail. An unsigned T refuses a minus sign too. After "12x" `out` already holds 12, so
// it must not be used when the result is false.
template <typename T> bool parseNumber(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// The ids a content folder holds as numbered files ("SO/PlayerModel/0.json"), in order.
std::vector<int> idsIn(const std::filesystem::path& folder) {
  std::vector<int> ids;
  // With the error code a missing folder gives an empty list instead of an exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec) || entry.path().extension() != ".json") continue;
    int id = 0;
    if (parseNumber(entry.path().stem().string(), id)) ids.push_back(id);
  }
  // Directory order is unspecified; sorting keeps the ids in error messages in a stable order.
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::string listed(const std::vector<int>& ids) {
  std::string out;
  for (int id : ids) out += (out.empty() ? "" : ", ") + std::to_string(id);
  return out.empty() ? "none" : out;
}

// Checks an id option against what the content holds; false with the reason.
bool knownId(const AppOptions& options, const char* name, const std::vector<int>& ids, const char* what,
             std::string& error, const char* whenNone = "") {
  // An option that was not given has nothing to check, so it passes.
  const auto it = options.all.find(name);
  if (it == options.all.end()) return true;
  int id = 0;
  // Ids compare as numbers, so "01" matches id 1. With ids 0 and 1, `--hero 7` fails with: --hero
  // needs a hero of the content (0, 1), not "7".
  if (parseNumber(it->second, id) && std::find(ids.begin(), ids.end(), id) != ids.end()) return true;
  error = std::string("--") + name + " needs " + what + " of the content (" + listed(ids) + (ids.empty() ? whenNone : "") +
          "), not \"" + it->second + "\"";
  return false;
}

// Compares the text exactly, unlike knownId: "01" or "HARD" does not match "1" or "Hard". An
// option that was not given passes.
bool oneOf(const AppOptions& options, const char* name, std::initializer_list<const char*> allowed, const char* takes,
           std::string& error) {
  const auto it = options.all.find(name);
  if (it == options.all.end()) return true;
  for (const char* value : allowed)
    if (it->second == value) return true;
  error = std::string("--") + name + " needs " + takes + ", not \"" + it->second + "\"";
  return false;
}

// A file the run will write must have a folder to go into, found before the run
// rather than after it.
bool writableFolderFor(const std::string& option, const std::string& file, std::string& error) {
  const std::filesystem::path path(file);
  // A bare name such as "out.json" has no parent path, so the current folder is the one to test.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    error = "--" + option + " cannot write into " + folder.string() + ": there is no such folder";
    return false;
  }
  if (::access(folder.c_str(), W_OK) != 0) {
    error = "--" + option + " cannot write into " + folder.string() + ": the folder is not writable";
    return false;
  }
  return true;
}

bool framesWithinRun(const AppOptions& options, const std::string& option, const DumpRequest& request,
                     std::string& error) {
  // Without --frames there is no limit to compare with; a headless run later takes its length from
  // these same frames.
  if (!options.all.count("frames")) return true;
  for (long long frame : request.frames) {
    if (frame > options.frames) {
      error = "--" + option + " frame " + std::to_string(frame) + " is past --frames " + std::to_string(options.frames) +
              ", so it would never be written";
      return false;
    }
  }
  return true;
}

} // namespace

bool parseDumpRequest(const std::string& text, DumpRequest& out) {
  const size_t at = text.rfind('@');
  if (at == std::string::npos || at == 0 || at + 1 >= text.size()) return false;
  out.file = text.substr(0, at);
  out.frames.clear();
  std::stringstream list(text.substr(at + 1));
  std::string item;
  while (std::getline(list, item, ',')) {
    long long frame = 0;
    // An empty item, as in "1,,2", fails here like any other text that is not a number.
    if (!parseNumber(item, frame) || frame < 1) return false;
    out.frames.push_back(frame);
  }
  return !out.frames.empty();
}

std::string usage() {
  std::ostringstream out;
  out << "usage: duskrun [options]\n";
  for (const auto& option : kOptions)
    out << "  --" << option.name << (option.takesValue ? " VALUE" : "") << "\n      " << option.help << "\n";
  return out.str();
}

std::optional<AppOptions> parseOptions(int argc, const char* const* argv, std::string& error) {
  AppOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      error = "unexpected argument \"" + arg + "\"";
      return std::nullopt;
    }
    std::string name = arg.substr(2);
    std::string value;
    bool hasValue = false;
    // Only the first '=' splits, so a value may contain more of them. "--seed=" counts as having a
    // value, an empty one, and does not take the next argument.
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }
    const OptionInfo* option = findOption(name);
    if (!option) {
      error = "unknown option --" + name;
      return std::nullopt;
    }
    if (option->takesValue && !hasValue) {
      if (i + 1 >= argc) {
        error = "--" + name + " needs a value";
        return std::nullopt;
      }
      value = argv[++i];
    } else if (!option->takesValue) {
      if (hasValue) {
        error = "--" + name + " takes no value";
        return std::nullopt;
      }
      // Flags are stored as "1", so their presence in the map is what marks them as given.
      value = "1";
    }
    // A repeated option overwrites the earlier value: the last one wins.
    options.all[name] = value;
  }

  const auto& all = options.all;
  options.headless = all.count("headless") > 0;
  options.help = all.count("help") > 0;
  // An explicit 0 is refused because 0 in `frames` stands for "not given".
  if (auto it = all.find("frames"); it != all.end() && (!parseNumber(it->second, options.frames) || options.frames < 1)) {
    error = "--frames needs a whole number from 1";
    return std::nullopt;
  }
  if (auto it = all.find("seed"); it != all.end() && !parseNumber(it->second, options.seed)) {
    error = "--seed needs a whole number";
    return std::nullopt;
  }
  // An empty folder string means "not given" to GameHost, which would then skip it without a word.
  for (const char* folder : {"data-dir", "content"}) {
    if (auto it = all.find(folder); it != all.end() && it->second.empty()) {
      error = std::string("--") + folder + " needs a folder";
      return std::nullopt;
    }
  }
  if (auto it = all.find("data-dir"); it != all.end()) options.dataDir = it->second;
  if (auto it = all.find("content"); it != all.end()) options.contentDir = it->second;
  // A value the game cannot play is refused here: later it would only be logged while
  // the run went on without it.
  const std::filesystem::path content = options.contentDir.empty() ? Content::instance().root()
                                                                   : std::filesystem::path(options.contentDir);
  // The checks stop at the first failure, so `error` keeps that one reason. The folder is worked
  // out here because GameHost sets the content root only after parsing.
  if (!knownId(options, "hero", idsIn(content / "SO" / "PlayerModel"), "a hero", error) ||
      !knownId(options, "stage", idsIn(content / "Stage"), "a stage", error, "; --stage-path opens a stage by its template") ||
      !oneOf(options, "difficulty", {"0", "1", "Normal", "normal", "Hard", "hard"}, "0 (Normal) or 1 (Hard)", error) ||
      !oneOf(options, "control-type", {"0", "1"}, "0 (touch layout) or 1 (gamepad or keyboard)", error))
    return std::nullopt;
  if (auto it = all.find("scene"); it != all.end()) options.scene = it->second;
  // A stage opened by id or path plays in the stage scene.
  if (options.scene.empty() && (all.count("stage") || all.count("stage-path") || all.count("continue")))
    options.scene = "Stage";
  if (auto it = all.find("input"); it != all.end()) options.inputScript = it->second;
  if (auto it = all.find("dump"); it != all.end()) {
    DumpRequest request;
    if (!parseDumpRequest(it->second, request)) {
      error = "--dump needs FILE@FRAME[,FRAME...], frames from 1";
      return std::nullopt;
    }
    if (!writableFolderFor("dump", request.file, error) || !framesWithinRun(options, "dump", request, error))
      return std::nullopt;
    options.dump = request;
  }
  // Kept local: the request is parsed only to check it and to find the run's length, while the raw
  // text stays in `all`.
  std::optional<DumpRequest> shot;
  if (auto it = all.find("screenshot"); it != all.end()) {
    shot.emplace();
    if (!parseDumpRequest(it->second, *shot)) {
      error = "--screenshot needs FILE@FRAME[,FRAME...], frames from 1";
      return std::nullopt;
    }
    if (!writableFolderFor("screenshot", shot->file, error) || !framesWithinRun(options, "screenshot", *shot, error))
      return std::nullopt;
  }
  // The latest requested frame ends the run: a dump at 100 and 200 with a screenshot at 50 gives
  // 200 frames. Parsed frames start at 1, so `last` stays 0 only when neither option was given.
  if (options.headless && options.frames == 0) {
    long long last = 0;
    if (options.dump)
      for (long long f : options.dump->frames) last = std::max(last, f);
    if (shot)
      for (long long f : shot->frames) last = std::max(last, f);
    if (last == 0) {
      error = "--headless needs --frames N (or --dump / --screenshot, whose last frame then ends the run)";
      return std::nullopt;
    }
    options.frames = last;
  }
  return options;
}

} // namespace duskrun
