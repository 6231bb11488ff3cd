#pragma once
// Player settings. A new record is silent; the first start gives the audible defaults.
#include <cstdint>

namespace duskrun {

struct mSetting {
  float music = 0;
  float sound = 0;
  // 0 on-screen touch controls, 1 gamepad or keyboard.
  std::uint8_t controltype = 0;
  // 0 English, 1 the second language.
  std::uint8_t language = 0;

  bool operator==(const mSetting&) const = default;
};

} // namespace duskrun
