/*
 * Turns a std::tm into calendar numbers and prints them; tm counts months from 0 and years from
 * 1900, so tm_mon 1 and tm_year 131 become 2/2031.
 */
#include "save/NewDateTimeCls.h"

namespace duskrun {

NewDateTimeCls NewDateTimeCls::createNewDateTime(const std::tm& date) {
  NewDateTimeCls result;
  result.Day = date.tm_mday;
  result.Month = date.tm_mon + 1;
  result.Year = date.tm_year + 1900;
  result.Hour = date.tm_hour;
  result.Minute = date.tm_min;
  return result;
}

std::string NewDateTimeCls::toString() const {
  return std::to_string(Day) + "/" + std::to_string(Month) + "/" + std::to_string(Year) + " " + std::to_string(Hour) +
         ":" + std::to_string(Minute);
}

} // namespace duskrun
