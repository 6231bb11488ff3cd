// duskrun-save: reads and writes save files by hand, with the game's own code and
// password, for support and for making test saves.
#include "tools/duskrun-save/SaveTool.h"

#include <iostream>

int main(int argc, char** argv) {
  return duskrun::runSaveTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
