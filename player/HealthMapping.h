#pragma once
// The straight-line map every bar in the game uses to turn a value into a fill.
namespace duskrun {

class HealthMapping {
public:
  // Maps value from [inMin, inMax] onto [outMin, outMax]; no clamping, so a bar fed a
  // value past its range shows as empty or full.
  static float MappingValue(float value, float inMin, float inMax, float outMin, float outMax);
  // The additive variant; kept beside the first for screens that grow bars from a base.
  static float MappingValueIncrease(float value, float inMin, float inMax, float outMin, float outMax);
};

} // namespace duskrun
