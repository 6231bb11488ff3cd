#pragma once
// Checks a text against a shape in which '9' stands for any digit and every other
// character for itself: "99/99/9999 99:99".
#include <string_view>

namespace duskrun::testing {

inline bool hasShape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (shape[i] == '9' ? (text[i] < '0' || text[i] > '9') : text[i] != shape[i]) return false;
  }
  return true;
}

// Standard Base64 on one line: the alphabet, then at most two '='.
inline bool isOneLineOfBase64(std::string_view text) {
  size_t end = text.size();
  for (int pad = 0; pad < 2 && end > 0 && text[end - 1] == '='; ++pad) --end;
  for (size_t i = 0; i < end; ++i) {
    const char c = text[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
      return false;
  }
  return !text.empty() && text.size() % 4 == 0;
}

} // namespace duskrun::testing
