#pragma once
// Every command-line option of the game, parsed in one place. Options that only one
// engine module reads (screenshots, the physics debug view) are in the same table and
// reach that module through SystemConfig::options.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace duskrun {

struct DumpRequest {
  std::string file;
  std::vector<long long> frames;
};

struct AppOptions {
  bool headless = false;
  // Frames to run; 0 runs until the game quits (windowed) or is an error (headless).
  long long frames = 0;
  std::uint64_t seed = 1;
  std::string dataDir;
  std::string contentDir;
  // A build index or a scene name; empty: build index 0.
  std::string scene;
  std::string inputScript;
  std::optional<DumpRequest> dump;
  bool help = false;
  // Every option given, by name, for the engine modules.
  std::map<std::string, std::string> all;
};

// Parses argv; on failure returns nothing and puts the reason in `error`: one line
// naming the option and what it takes. Values are checked against the content too
// (heroes and stages it holds), and files to write against their folders.
std::optional<AppOptions> parseOptions(int argc, const char* const* argv, std::string& error);
// The whole program: parses, then runs headless or windowed. A command line that
// cannot be played exits with 2 and one line saying why.
int runCommandLine(int argc, const char* const* argv);
std::string usage();
// "out.json@100,200" -> file and frames; false when malformed.
bool parseDumpRequest(const std::string& text, DumpRequest& out);

} // namespace duskrun
