/*
 * Counts open brackets in one loop, so deep nesting costs no stack here.
 */
#include "engine/core/JsonDepth.h"

#include <algorithm>

namespace duskrun {

std::size_t jsonNestingDepth(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so the quote in \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Reached only above depth 0, so a stray closer cannot wrap the unsigned count.
      --depth;
    }
  }
  return deepest;
}

} // namespace duskrun
