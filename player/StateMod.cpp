/*
 * Keeps additive upgrade values and sums them afresh on request, so changing the list needs no
 * other update.
 */
#include "player/StateMod.h"

#include "engine/core/TypeRegistry.h"

#include <algorithm>

namespace duskrun {

DUSKRUN_RECORD(StateMod) {
  type.field("mod_values", &StateMod::mod_values).field("mod_total", &StateMod::mod_total);
}

void StateMod::addMod(float mod) { mod_values.push_back(mod); }

void StateMod::removeMod(float mod) {
  // Equality is exact; of several equal values one goes.
  auto found = std::find(mod_values.begin(), mod_values.end(), mod);
  if (found != mod_values.end()) mod_values.erase(found);
}

float StateMod::GetTotalValue() {
  // Restarting from zero makes an empty list total 0.
  mod_total = 0.0f;
  for (float value : mod_values) mod_total += value;
  return mod_total;
}

} // namespace duskrun
