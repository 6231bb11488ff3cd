/*
 * Float arithmetic that rescales a value, with no state between calls.
 */
#include "player/HealthMapping.h"

namespace duskrun {

// inMin and inMax must differ. 30 from 0..120 onto 0..1 gives 30 * 1 / 120 + 0 = 0.25.
float HealthMapping::MappingValue(float value, float inMin, float inMax, float outMin, float outMax) {
  return (value - inMin) * (outMax - outMin) / (inMax - inMin) + outMin;
}

float HealthMapping::MappingValueIncrease(float value, float inMin, float inMax, float outMin, float outMax) {
  return (value + inMin) * (outMin + outMax) / (inMin + inMax) - outMin;
}

} // namespace duskrun
