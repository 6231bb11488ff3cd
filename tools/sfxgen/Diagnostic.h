#pragma once
// Every complaint the sound tool makes names the file and the field to fix, so that
// whoever tunes a sound can find the mistake without reading the tool.
#include <string>
#include <vector>

namespace duskrun::sfxgen {

struct Diagnostic {
  std::string file;
  std::string field; // empty when the fault belongs to the whole file
  std::string message;

  // "file: field: message", or "file: message" without a field.
  std::string text() const;
};

using Diagnostics = std::vector<Diagnostic>;

} // namespace duskrun::sfxgen
