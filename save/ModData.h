#pragma once
// Bought upgrades of one hero, one value per purchase in buying order; the stat bonus
// of a kind is the sum of its list.
#include <vector>

namespace duskrun {

struct ModData {
  std::vector<float> modHP;
  std::vector<float> modDamage;
  std::vector<float> modMana;
  std::vector<float> modDefend;

  bool operator==(const ModData&) const = default;
};

} // namespace duskrun
