// duskrun-spritegen: content/art/*.txt + palette.json → content/sprites/*.png + *.json
#include "engine/core/Log.h"
#include "engine/platform/FileIO.h"
#include "tools/spritegen/SpriteGenerator.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

int usage() {
  std::cerr << "usage: duskrun-spritegen [--art DIR] [--out DIR] [--contact FILE.png] [--scale N] [--only NAME] [--report]\n"
               "  --art      folder with palette.json and the *.txt art files (default content/art)\n"
               "  --out      folder the sheets are written to (default content/sprites)\n"
               "  --contact  also write every sheet and preview, scaled up, to one picture\n"
               "  --scale    scale of the contact picture (default 4)\n"
               "  --only     show only this sheet or preview in the contact picture\n"
               "  --report   print every sheet's colours, outline coverage, lightness and contrast\n";
  // Bad arguments end with status 2, apart from the 1 that main returns for faulty art or a failed
  // write.
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  using namespace duskrun;
  std::filesystem::path art = "content/art";
  std::filesystem::path out = "content/sprites";
  std::string contact;
  std::string only;
  int scale = 4;
  bool report = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--report") {
      report = true;
      continue;
    }
    // Options other than --report take a value, so one standing last without its value ends in the
    // usage text.
    if (i + 1 >= argc) return usage();
    std::string value = argv[++i];
    if (arg == "--art") art = value;
    else if (arg == "--out") out = value;
    else if (arg == "--contact") contact = value;
    else if (arg == "--only") only = value;
    else if (arg == "--scale") {
      // atoi gives 0 for text that is no number, so "big" fails the range check just as 0 or 17
      // does, while "4x" passes as 4.
      scale = std::atoi(value.c_str());
      if (scale < 1 || scale > 16) return usage();
    } else return usage();
  }

  spritegen::Generation generation = spritegen::generateSprites(art);
  // This check comes ahead of any write, so one faulty art file leaves the output folder as it
  // was.
  if (!generation.ok()) {
    for (const auto& e : generation.errors) logError(e.text());
    logError("nothing was written: ", generation.errors.size(), " fault(s) in ", art.string());
    return 1;
  }
  if (report) std::cout << spritegen::reportText(generation);
  bool written = true;
  // The write stands left of && so that it runs even after an earlier one failed: the remaining
  // files are still tried, and the failure is kept for the exit status.
  for (const auto& file : generation.files) written = writeFileAtomic(out / file.name, file.bytes, 0644) && written;
  // The pictures are thinned out only after the report and the sheets are done, so --only narrows
  // the contact picture and nothing else. A name that matches nothing is a warning and leaves the
  // exit status alone.
  if (!only.empty()) {
    std::erase_if(generation.pictures, [&](const auto& p) { return p.name != only; });
    if (generation.pictures.empty()) logWarning("--only: nothing is named '", only, "'");
  }
  if (!contact.empty()) written = writeFileAtomic(contact, spritegen::contactSheetPng(generation, scale), 0644) && written;
  if (!written) return 1;
  logInfo("wrote ", generation.files.size(), " files to ", out.string());
  return 0;
}
