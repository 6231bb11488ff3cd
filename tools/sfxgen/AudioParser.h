#pragma once
// The sound tool's two input formats. Both are JSON; every number is in plain units
// (seconds, hertz, semitones, octaves per second) so a sound can be tuned by ear
// without knowing the synthesiser.
//
// Effect (content/Audio/sfx/<name>.json):
//   {"indices": [4], "group": "hero", "wave": "noise", "frequency": 900, "slide": -2,
//    "envelope": {"attack": 0, "sustain": 0.04, "decay": 0.12}, "lowpass": 3000}
//   or {"indices": [24], "layers": [{"delay": 0, ...voice...}, {"delay": 0.1, ...}]}
//
// Music (content/Audio/music/<name>.json):
//   {"index": 0, "tempo": 80, "loop": true,
//    "instruments": {"lead": {"wave": "square", "duty": 0.25, "envelope": {"decay": 0.2}}},
//    "patterns": {"a": "E4/2 G4/2 A4/4 r/4 ~/2"},
//    "channels": [{"instrument": "lead", "volume": 0.5, "sequence": ["a", "a+5"]}]}
//   Note tokens: a name (C4, F#3, Bb2) or r (rest) or ~ (hold the note before),
//   each with /steps (default 1); a sequence entry may transpose by semitones.
#include "tools/sfxgen/Diagnostic.h"
#include "tools/sfxgen/MixRules.h"
#include "tools/sfxgen/Song.h"
#include "tools/sfxgen/Sound.h"

#include <optional>
#include <string>

namespace duskrun::sfxgen {

// `name` names the generated clip (the file's stem); `file` is used in diagnostics.
std::optional<Sound> parseSound(const std::string& text, const std::string& name, const std::string& file,
                                Diagnostics& errors);
std::optional<Song> parseSong(const std::string& text, const std::string& name, const std::string& file,
                              Diagnostics& errors);
// The mix groups (content/Audio/mix.json):
//   {"groups": {"hero": {"description": "...", "loudness": [-12, -6], "over": {"group": "music", "db": 3}}}}
std::optional<MixRules> parseMixRules(const std::string& text, const std::string& file, Diagnostics& errors);

} // namespace duskrun::sfxgen
