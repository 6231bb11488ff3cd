#pragma once
// Every complaint the sprite tool makes points at the file and line to fix, so that
// whoever edits the art can find the mistake without reading the tool.
#include <string>
#include <vector>

namespace duskrun::spritegen {

struct Diagnostic {
  std::string file;
  int line = 0; // 0 when the fault belongs to the whole file
  std::string message;

  // "file:line: message", or "file: message" without a line.
  std::string text() const;
};

using Diagnostics = std::vector<Diagnostic>;

} // namespace duskrun::spritegen
