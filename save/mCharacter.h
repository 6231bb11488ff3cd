#pragma once
// One hero's upgrade history; its index in Data::Characters is its id.
#include "save/ModData.h"

#include <cstdint>
#include <optional>
#include <string>

namespace duskrun {

struct mCharacter {
  std::uint8_t charid = 0;
  std::string charname;
  // Absent until the first upgrade; written (and so read back) as four empty lists.
  std::optional<ModData> mod;

  bool operator==(const mCharacter&) const = default;
};

} // namespace duskrun
