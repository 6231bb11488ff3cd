/*
 * Formats a complaint for display, with a line number only when it is positive.
 */
#include "tools/spritegen/Diagnostic.h"

namespace duskrun::spritegen {

std::string Diagnostic::text() const {
  if (line > 0) return file + ":" + std::to_string(line) + ": " + message;
  return file + ": " + message;
}

} // namespace duskrun::spritegen
