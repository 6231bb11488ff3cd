#pragma once
// Reads the art text format (see tools/spritegen/README.md) into an ArtDocument.
// Parsing goes on past a fault so that one run lists every mistake in the file.
#include "tools/spritegen/ArtDocument.h"
#include "tools/spritegen/Diagnostic.h"
#include "tools/spritegen/Palette.h"

#include <optional>
#include <string>
#include <string_view>

namespace duskrun::spritegen {

// Returns nothing when the file has faults; each one is added to errors.
std::optional<ArtDocument> parseArt(std::string_view text, const std::string& file, const Palette& palette,
                                    Diagnostics& errors);

} // namespace duskrun::spritegen
