#pragma once
// Play times as the save writes them: "hh:mm:ss", with "d." in front from one day on
// (the standard time-span text); fractions of a second may follow and are dropped.
#include <optional>
#include <string>
#include <string_view>

namespace duskrun {

struct TimeSpan {
  // Whole seconds of a text, or nothing when it is not a time span.
  static std::optional<long long> parse(std::string_view text);
  static std::string format(long long seconds);
};

} // namespace duskrun
