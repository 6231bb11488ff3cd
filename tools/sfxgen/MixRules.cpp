/*
 * Compares one clip's measured figures with fixed limits and its group's loudness range, appending
 * a diagnostic for each limit passed. No check stops the ones after it, so one call can report
 * several faults, and a clip within its limits adds nothing.
 */
#include "tools/sfxgen/MixRules.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace duskrun::sfxgen {
namespace {

std::string fixed(double v, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

} // namespace

void checkClip(const ClipMeasure& m, const LoudnessGroup& group, const std::string& file, Diagnostics& errors) {
  auto fault = [&](const std::string& field, const std::string& message) { errors.push_back({file, field, message}); };
  // Exactly 1 % of offset still passes, whereas the edge checks below refuse exactly 1 %.
  if (std::abs(m.dc) > kMaxDc)
    fault("dc", "the clip leans " + fixed(m.dc * 100, 2) + " % of full scale off zero (at most " +
                    fixed(kMaxDc * 100, 0) + " %)");
  if (m.flatTop > 0)
    fault("flat tops", std::to_string(m.flatTop) + " samples sit flat at their top: the mix was clipped");
  if (m.loop) {
    if (m.wrap >= kMaxEdge)
      fault("loop", "steps " + fixed(m.wrap * 100, 1) + " % of full scale where it comes round and clicks (under " +
                        fixed(kMaxEdge * 100, 0) + " %)");
  } else if (m.start >= kMaxEdge)
    fault("start", "starts at " + fixed(m.start * 100, 1) + " % of full scale and clicks (under " +
                       fixed(kMaxEdge * 100, 0) + " %: give it an attack)");
  if (!m.loop && m.end >= kMaxEdge)
    fault("end", "ends at " + fixed(m.end * 100, 1) + " % of full scale and clicks (under " + fixed(kMaxEdge * 100, 0) +
                     " %: let it decay)");
  // The advice adds half a dB so that the adjusted clip lands inside the range, not on its edge:
  // for -12 to -6 dB, a clip at -14.2 is told to go up by 2.7 dB, one at -5 down by 1.5.
  if (m.loudness < group.min || m.loudness > group.max)
    fault("loudness", fixed(m.loudness, 1) + " dB is " + (m.loudness < group.min ? "under" : "over") + " the " +
                          group.name + " group's " + fixed(group.min, 1) + " to " + fixed(group.max, 1) +
                          " dB: turn its volume " + (m.loudness < group.min ? "up" : "down") + " by about " +
                          fixed(m.loudness < group.min ? group.min - m.loudness + 0.5 : m.loudness - group.max + 0.5, 1) +
                          " dB");
}

} // namespace duskrun::sfxgen
