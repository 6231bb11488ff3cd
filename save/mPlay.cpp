/*
 * Turns the current local time, or a given broken-down one, into date text with the day first.
 */
#include "save/mPlay.h"

#include <cstdio>

namespace duskrun {

std::string mPlay::GetDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return FormattedDate(local);
}

std::string mPlay::FormattedDate(const std::tm& date) {
  char text[64];
  // tm_mon counts from 0 and tm_year from 1900, so 0 and 124 print as 01 and 2024.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", date.tm_mday, date.tm_mon + 1, date.tm_year + 1900,
                date.tm_hour, date.tm_min);
  return text;
}

} // namespace duskrun
