/*
 * Turns doubles into display text without using an exponent; NaN and infinities become "0" in both
 * forms.
 */
#include "shell/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace duskrun {

std::string NumberFormat::grouped(double value) {
  if (!std::isfinite(value)) return "0";
  const double rounded = std::round(value);
  const bool negative = rounded < 0.0;
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0f", std::fabs(rounded));
  const std::string plainDigits = digits;
  std::string out;
  const std::size_t n = plainDigits.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A comma goes in wherever the digits left are a multiple of three: for 12345 that is before
    // index 2, giving 12,345.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += plainDigits[i];
  }
  // The sign is taken after rounding, so -0.4 gives "0".
  return (negative && out != "0" ? "-" : "") + out;
}

std::string NumberFormat::plain(double value) {
  if (!std::isfinite(value)) return "0";
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  // Decimals are added until the text parses back to the same double: 12.25 fails as "12.2" and
  // passes as "12.25".
  for (int precision = 1; precision <= 17; ++precision) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", precision, value);
    if (std::strtod(text, nullptr) == value) return text;
  }
  return std::to_string(value);
}

} // namespace duskrun
