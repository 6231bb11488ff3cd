#pragma once
// Numbers as the screens show them: whole with thousands separators ("12,345", for
// scores) or as plainly as they read ("1234", "12.5", for coins).
#include <string>

namespace duskrun {

class NumberFormat {
public:
  // Rounded half away from zero, a comma every three digits.
  static std::string grouped(double value);
  // The shortest text that reads back as the value, without an exponent for the
  // amounts a game shows.
  static std::string plain(double value);
};

} // namespace duskrun
