#pragma once
// One stat's bought upgrades: additive values, summed on demand.
#include <vector>

namespace duskrun {

class StateMod {
public:
  std::vector<float> mod_values;
  // Scratch: the last sum GetTotalValue computed.
  float mod_total = 0.0f;

  const std::vector<float>& Mod_values() const { return mod_values; }
  void setMod_values(std::vector<float> values) { mod_values = std::move(values); }

  void addMod(float mod);
  // Removes the first value equal to mod; nothing when there is none.
  void removeMod(float mod);
  float GetTotalValue();
};

} // namespace duskrun
