#include "app/Options.h"

#include <charconv>
#include <sstream>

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
    {"hero", true, "H: the hero of --stage or --stage-path (0 or 1, default 0)"},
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

template <typename T> bool parseNumber(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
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
      value = "1";
    }
    options.all[name] = value;
  }

  const auto& all = options.all;
  options.headless = all.count("headless") > 0;
  options.help = all.count("help") > 0;
  if (auto it = all.find("frames"); it != all.end() && (!parseNumber(it->second, options.frames) || options.frames < 1)) {
    error = "--frames needs a whole number from 1";
    return std::nullopt;
  }
  if (auto it = all.find("seed"); it != all.end() && !parseNumber(it->second, options.seed)) {
    error = "--seed needs a whole number";
    return std::nullopt;
  }
  if (auto it = all.find("data-dir"); it != all.end()) options.dataDir = it->second;
  if (auto it = all.find("content"); it != all.end()) options.contentDir = it->second;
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
    options.dump = request;
  }
  if (options.headless && options.frames == 0) {
    long long last = 0;
    if (options.dump)
      for (long long f : options.dump->frames) last = std::max(last, f);
    if (auto it = all.find("screenshot"); it != all.end()) {
      DumpRequest shot;
      if (parseDumpRequest(it->second, shot))
        for (long long f : shot.frames) last = std::max(last, f);
    }
    if (last == 0) {
      error = "--headless needs --frames N (or --dump / --screenshot, whose last frame then ends the run)";
      return std::nullopt;
    }
    options.frames = last;
  }
  return options;
}

} // namespace duskrun
