#pragma once
// The player's profile and coin bank.
#include "save/ModalResult.h"

#include <cstdint>

namespace duskrun {

struct mUser {
  std::uint8_t characterid = 0;
  std::int8_t stageid = 0;
  // 0 Normal, 1 Hard.
  std::uint8_t modeid = 0;
  double totalcoin = 0;
  float totalxp = 0;
  double highscore = 0;
  ModalResult Result;

  bool operator==(const mUser&) const = default;
};

} // namespace duskrun
