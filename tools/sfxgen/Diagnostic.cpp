/*
 * Joins a complaint's parts into one line, skipping an empty field.
 */
#include "tools/sfxgen/Diagnostic.h"

namespace duskrun::sfxgen {

std::string Diagnostic::text() const {
  if (!field.empty()) return file + ": " + field + ": " + message;
  return file + ": " + message;
}

} // namespace duskrun::sfxgen
