#pragma once
// One occupied inventory or shortcut slot.
#include <cstdint>

namespace duskrun {

struct SlotData {
  std::int32_t id = 0;
  std::int32_t slotindex = 0;
  std::int32_t amount = 0;

  bool operator==(const SlotData&) const = default;
};

} // namespace duskrun
