#pragma once
// Reads content/art/ (palette.json and every *.txt art file) and produces the
// sprite sheets, their descriptions and the previews, all in memory: nothing is
// written unless every file was sound.
#include "tools/spritegen/ArtDocument.h"
#include "tools/spritegen/ArtFigures.h"
#include "tools/spritegen/Diagnostic.h"
#include "tools/spritegen/FrameComposer.h"
#include "tools/spritegen/IndexedImage.h"
#include "tools/spritegen/Palette.h"
#include "tools/spritegen/SheetPacker.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace duskrun::spritegen {

struct OutputFile {
  std::string name; // file name inside the output folder
  std::string bytes;
};

struct SheetPicture {
  std::string name;
  IndexedImage image;
};

struct Generation {
  std::optional<Palette> palette;
  std::vector<OutputFile> files;
  std::vector<SheetPicture> pictures; // every sheet and preview, for contact sheets
  std::vector<SheetReport> reports;   // every sheet's figures, in the order the sheets were made
  Diagnostics errors;
  bool ok() const { return errors.empty(); }
};

// Packs composed frames into one sheet image; rects follow the order of frames.
IndexedImage packSheet(const std::vector<ComposedFrame>& frames, int columns, SheetLayout& layout);

// The sheet description the game reads (format in content/sprites/README.md).
std::string sheetJson(const ArtDocument& doc, const std::vector<ComposedFrame>& frames, const SheetLayout& layout);

// Generates from documents already parsed; sheets are drawn before previews.
Generation generateFromDocuments(const Palette& palette, const std::vector<ArtDocument>& docs);

// Reads and generates everything in artDir.
Generation generateSprites(const std::filesystem::path& artDir);

// The figures of every sheet as a table: colours, outline, lightness and contrast, and
// the same per frame for sheets of a few large frames (the background layers).
std::string reportText(const Generation& generation);

// Every picture scaled up on a checkerboard (so transparency shows), stacked.
std::string contactSheetPng(const Generation& generation, int scale);

} // namespace duskrun::spritegen
