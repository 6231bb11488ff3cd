#pragma once
// A date-time split into its parts, for texts that want them without leading zeros.
#include <ctime>
#include <string>

namespace duskrun {

struct NewDateTimeCls {
  int Day = 0;
  int Month = 0;
  int Year = 0;
  int Hour = 0;
  int Minute = 0;

  // Copies the five parts of a broken-down local time.
  static NewDateTimeCls createNewDateTime(const std::tm& date);
  // Day/Month/Year Hour:Minute, plain decimal numbers: "3/2/2031 9:5".
  std::string toString() const;

  bool operator==(const NewDateTimeCls&) const = default;
};

} // namespace duskrun
