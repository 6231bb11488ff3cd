#pragma once
// Where the stage places copies of one template at its start: pickups, item boxes,
// treasures, advertisement boxes. Each position has a placement number (its place
// among every position of its kind, in order), which names the placed object and is
// what a continued run saves as taken or opened.
#include "engine/assets/AssetRef.h"
#include "engine/core/Math.h"

#include <vector>

namespace duskrun {

struct InstanItem {
  // Saved placement numbers are bytes: a kind holds at most this many positions.
  static constexpr int kMaxPlacements = 256;
  TemplateRef itemprefeb;
  std::vector<Vec2> position;
};

} // namespace duskrun
