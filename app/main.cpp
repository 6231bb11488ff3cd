#include "app/GameHost.h"
#include "app/Options.h"

#include <cstdio>

int main(int argc, char** argv) {
  std::string error;
  auto options = duskrun::parseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "duskrun: %s\n%s", error.c_str(), duskrun::usage().c_str());
    return 2;
  }
  if (options->help) {
    std::printf("%s", duskrun::usage().c_str());
    return 0;
  }
  return options->headless ? duskrun::runHeadless(*options) : duskrun::runWindowed(*options);
}
