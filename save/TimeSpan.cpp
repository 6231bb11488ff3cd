/*
 * Converts between time-span text and a count of whole seconds, strict about ranges when reading
 * and padded to two digits when writing.
 */
#include "save/TimeSpan.h"

#include <charconv>
#include <cstdio>

namespace duskrun {
namespace {

// The whole text must be a number: from_chars stops at the first other character, so "5x" fails
// the end check, and a negative value parses but fails the last test.
bool number(std::string_view text, long long& out) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && out >= 0;
}

} // namespace

std::optional<long long> TimeSpan::parse(std::string_view text) {
  long long days = 0;
  const size_t firstColon = text.find(':');
  if (firstColon == std::string_view::npos) return std::nullopt;
  // A day count is separated by a dot before the hours: "1.02:03:04".
  if (const size_t dot = text.find('.'); dot != std::string_view::npos && dot < firstColon) {
    if (!number(text.substr(0, dot), days)) return std::nullopt;
    text.remove_prefix(dot + 1);
  }
  // The dot after a day count is already gone, so one found now is taken as the start of the
  // fraction; cutting earlier would lose the time in "1.02:03:04".
  if (const size_t fraction = text.find('.'); fraction != std::string_view::npos) text = text.substr(0, fraction);
  const size_t a = text.find(':');
  const size_t b = a == std::string_view::npos ? a : text.find(':', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  long long h = 0, m = 0, s = 0;
  if (!number(text.substr(0, a), h) || !number(text.substr(a + 1, b - a - 1), m) || !number(text.substr(b + 1), s))
    return std::nullopt;
  if (h > 23 || m > 59 || s > 59) return std::nullopt;
  // "1.02:03:04" gives ((24 + 2) * 60 + 3) * 60 + 4 = 93784.
  return ((days * 24 + h) * 60 + m) * 60 + s;
}

std::string TimeSpan::format(long long seconds) {
  if (seconds < 0) seconds = 0;
  const long long days = seconds / 86400;
  char text[48];
  const long long rest = seconds % 86400;
  if (days > 0)
    std::snprintf(text, sizeof text, "%lld.%02lld:%02lld:%02lld", days, rest / 3600, rest / 60 % 60, rest % 60);
  else
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", rest / 3600, rest / 60 % 60, rest % 60);
  return text;
}

} // namespace duskrun
