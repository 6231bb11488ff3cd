/*
 * Holds the comfort settings in one static record, filled from the preferences on first use.
 * Setters change only that record; save writes it out and load overwrites it with what is stored.
 */
#include "manager/AccessSettings.h"

#include "engine/core/Math.h"
#include "engine/platform/Prefs.h"

#include <algorithm>
#include <cmath>

namespace duskrun {
namespace {

struct Live {
  bool loaded = false;
  float shake = 1.0f;
  bool flash = false;
};

Live& live() {
  static Live values;
  if (!values.loaded) {
    // Set before load, which calls live() itself: the other way round, the two would call each
    // other without end.
    values.loaded = true;
    AccessSettings::load();
  }
  return values;
}

} // namespace

void AccessSettings::load() {
  Live& v = live();
  const float stored = Prefs::getFloat(kShakeKey, 1.0f);
  // A stored NaN counts as full shake; other values are held to 0 to 1.
  v.shake = std::isnan(stored) ? 1.0f : clamp01(stored);
  v.flash = Prefs::getInt(kFlashKey, 0) != 0;
}

void AccessSettings::save() {
  Prefs::setFloat(kShakeKey, live().shake);
  Prefs::setInt(kFlashKey, live().flash ? 1 : 0);
}

float AccessSettings::shake() { return live().shake; }
void AccessSettings::setShake(float share) { live().shake = std::isnan(share) ? 1.0f : clamp01(share); }
bool AccessSettings::flashReduction() { return live().flash; }
void AccessSettings::setFlashReduction(bool on) { live().flash = on; }

AccessSettings::Flash AccessSettings::softened(float endvalue, float lerptime) {
  // Only the short, hard flashes (hits, deaths, portals); a slow reveal stays as it is.
  if (!flashReduction() || lerptime * 2.0f >= 0.5f) return {endvalue, lerptime};
  return {std::min(endvalue, 0.25f), std::max(lerptime, 0.25f)};
}

} // namespace duskrun
