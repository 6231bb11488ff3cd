/*
 * Maps a parsed command line to an exit code: 2 with the reason on stderr, 0 after printing help,
 * otherwise whatever the chosen runner returns.
 */
#include "app/GameHost.h"
#include "app/Options.h"

#include <cstdio>

namespace duskrun {

int runCommandLine(int argc, const char* const* argv) {
  std::string error;
  auto options = parseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "duskrun: %s (duskrun --help lists every option)\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::printf("%s", usage().c_str());
    return 0;
  }
  return options->headless ? runHeadless(*options) : runWindowed(*options);
}

} // namespace duskrun
