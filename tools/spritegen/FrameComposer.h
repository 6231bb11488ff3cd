#pragma once
// Turns the drawing steps of each frame into pixels.
#include "tools/spritegen/ArtDocument.h"
#include "tools/spritegen/Diagnostic.h"
#include "tools/spritegen/IndexedImage.h"
#include "tools/spritegen/Palette.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace duskrun::spritegen {

struct ComposedFrame {
  std::string name; // full name: "<sheet>/<frame>"
  IndexedImage image;
  std::pair<int, int> pivot; // pixels from the bottom-left, y up
};

// Frames of sheets already drawn, by full name; previews draw from it.
using FrameLibrary = std::map<std::string, ComposedFrame>;

// Draws every frame of doc in order. Faults (a missing part, pixels outside the
// frame, an outline that would be cut) are added to errors with the line to fix.
std::vector<ComposedFrame> composeFrames(const ArtDocument& doc, const Palette& palette, const FrameLibrary& library,
                                         Diagnostics& errors);

} // namespace duskrun::spritegen
