#pragma once
// How loud each kind of sound sits in the game's mix (content/Audio/mix.json) and the
// rules every clip keeps: no offset, no flattened tops, silence at both ends. The
// sound tool measures every clip against them and refuses to write a faulty one.
#include "tools/sfxgen/ClipMeasure.h"
#include "tools/sfxgen/Diagnostic.h"

#include <map>
#include <string>

namespace duskrun::sfxgen {

inline constexpr const char* kMixFile = "mix.json";

// A clip's mean may lean this far from zero (full-scale units) and no further.
inline constexpr double kMaxDc = 0.01;
// Its first and last samples stay under this, or the clip clicks as it starts or stops.
inline constexpr double kMaxEdge = 0.01;

struct LoudnessGroup {
  std::string name;
  std::string description;
  double min = 0; // dB of full scale, by the loudness measure of ClipMeasure.h
  double max = 0;
  // The quietest clip of this group must stand this many dB over the loudest of
  // `over` (the hero's own sounds over the music).
  std::string over;
  double overBy = 0;
};

struct MixRules {
  std::map<std::string, LoudnessGroup> groups;
  const LoudnessGroup* find(const std::string& name) const {
    auto it = groups.find(name);
    return it == groups.end() ? nullptr : &it->second;
  }
};

// Every rule `m` breaks, as "file: field: figure and limit".
void checkClip(const ClipMeasure& m, const LoudnessGroup& group, const std::string& file, Diagnostics& errors);

} // namespace duskrun::sfxgen
