/*
 * Turns the JSON text of sound effects, songs and mix rules into the structs the generator works
 * with, reporting faults by file and field path. The three public parsers share one scheme: they
 * note how many faults exist, read on past bad fields to find more, and return a value only if the
 * count has not grown. Objects are read through Fields, which remembers the keys asked for and
 * reports the rest when finish is called. Songs resolve names in order: instruments and patterns
 * first, then the channels that play them.
 */
#include "tools/sfxgen/AudioParser.h"

#include "tools/sfxgen/MixRules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace duskrun::sfxgen {
namespace {

using Json = nlohmann::json;

// Reads the fields of one JSON object, reporting each fault with its full field
// path, and at the end every field it was not asked for (a misspelt name would
// otherwise leave a default in place without a word).
class Fields {
public:
  // The object, file name and fault list are held by reference and must outlive this reader; the
  // path is its own copy.
  Fields(const Json& object, std::string path, const std::string& file, Diagnostics& errors)
      : object_(object), path_(std::move(path)), file_(file), errors_(errors) {}

  // Nested readers are given their full path, so "attack" inside an envelope reads
  // "envelope.attack", or "layers[0].envelope.attack" within a layer.
  std::string pathOf(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
  void error(const std::string& key, const std::string& message) const {
    errors_.push_back({file_, pathOf(key), message});
  }
  // Does not mark the key as known. A key tested here must still be read through one of the
  // getters, or finish reports it as unknown.
  bool has(const std::string& key) const { return object_.contains(key); }
  // Marks the key as known even when it is absent. The returned pointer leads into the document
  // and lasts only as long as that does.
  const Json* get(const std::string& key) {
    seen_.insert(key);
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }
  // An absent field leaves the caller's default in place without a fault, so required fields need
  // a separate check. A faulty one also leaves it untouched. Both limits are allowed values. The
  // typed readers below keep the same contract, apart from the limits.
  void number(const std::string& key, double& out, double min, double max) {
    const Json* value = get(key);
    if (!value) return;
    if (!value->is_number()) return error(key, "expected a number");
    const double v = value->get<double>();
    if (!std::isfinite(v) || v < min || v > max) {
      std::ostringstream range;
      range << "must be from " << min << " to " << max << ", is " << v;
      return error(key, range.str());
    }
    out = v;
  }
  // The range is checked in long long before narrowing: 4294967297 would otherwise turn into 1 in
  // a 32-bit int and pass. A number written as 4.0 is refused, since JSON parsing makes it a
  // floating-point value.
  void integer(const std::string& key, int& out, int min, int max) {
    const Json* value = get(key);
    if (!value) return;
    if (!value->is_number_integer()) return error(key, "expected a whole number");
    const auto v = value->get<long long>();
    if (v < min || v > max)
      return error(key, "must be from " + std::to_string(min) + " to " + std::to_string(max) + ", is " +
                            std::to_string(v));
    out = static_cast<int>(v);
  }
  void text(const std::string& key, std::string& out) {
    const Json* value = get(key);
    if (!value) return;
    if (!value->is_string() || value->get<std::string>().empty()) return error(key, "expected a name");
    out = value->get<std::string>();
  }
  void flag(const std::string& key, bool& out) {
    const Json* value = get(key);
    if (!value) return;
    if (!value->is_boolean()) return error(key, "expected true or false");
    out = value->get<bool>();
  }
  // A nested object, or nullptr (reported) when the field holds something else.
  const Json* object(const std::string& key) {
    const Json* value = get(key);
    if (value && !value->is_object()) {
      error(key, "expected an object");
      return nullptr;
    }
    return value;
  }
  // Must come after the last getter call, since a key not yet asked for counts as unknown.
  void finish() const {
    for (auto it = object_.begin(); it != object_.end(); ++it)
      if (!seen_.count(it.key())) error(it.key(), "unknown field");
  }
  const std::string& file() const { return file_; }
  Diagnostics& errors() const { return errors_; }

private:
  const Json& object_;
  std::string path_;
  const std::string& file_;
  Diagnostics& errors_;
  std::set<std::string> seen_;
};

// Stream formatting keeps messages short: -8 becomes "-8 dB", where std::to_string would give
// "-8.000000".
std::string decibels(double v) {
  std::ostringstream out;
  out << v << " dB";
  return out.str();
}

// A root that is valid JSON but no object, such as a list, is refused here, because the readers
// that follow look up members by name.
std::optional<Json> parseJson(const std::string& text, const std::string& file, Diagnostics& errors) {
  try {
    Json doc = Json::parse(text);
    if (!doc.is_object()) {
      errors.push_back({file, "", "expected a JSON object"});
      return std::nullopt;
    }
    return doc;
  } catch (const Json::parse_error& e) {
    errors.push_back({file, "", std::string("not valid JSON: ") + e.what()});
    return std::nullopt;
  }
}

// The voice fields shared by effects and instruments. Instruments take their pitch
// from notes, and their hold from the note length unless the envelope caps it.
void readVoice(Fields& fields, Voice& voice, Instrument* instrument) {
  // A value that is no string takes the same path as an unknown name, so both get the one message
  // listing the choices.
  if (const Json* wave = fields.get("wave")) {
    static const std::map<std::string, Wave> kWaves = {{"square", Wave::Square}, {"saw", Wave::Saw},
                                                       {"sine", Wave::Sine},     {"triangle", Wave::Triangle},
                                                       {"noise", Wave::Noise}};
    auto it = wave->is_string() ? kWaves.find(wave->get<std::string>()) : kWaves.end();
    if (it == kWaves.end()) fields.error("wave", "expected square, saw, sine, triangle or noise");
    else voice.wave = it->second;
  }
  fields.number("duty", voice.duty, 0.02, 0.98);
  fields.number("dutysweep", voice.dutySweep, -20, 20);
  if (const Json* envelope = fields.object("envelope")) {
    // A nested object needs a reader and a finish of its own; the outer reader knows only the key
    // "envelope", not what is inside it.
    Fields env(*envelope, fields.pathOf("envelope"), fields.file(), fields.errors());
    env.number("attack", voice.attack, kShortestAttack, 10);
    // The same field lands in different places: for an instrument it is a cap on the hold, for an
    // effect it is the hold itself.
    if (instrument) {
      env.number("sustain", instrument->maxSustain, 0, 10);
    } else {
      env.number("sustain", voice.sustain, 0, 10);
    }
    env.number("punch", voice.punch, 0, 4);
    env.number("decay", voice.decay, 0, 10);
    env.finish();
  }
  // For an instrument the key is never asked for, so a "frequency" written there is reported as an
  // unknown field by the caller's finish.
  if (!instrument) {
    fields.number("frequency", voice.frequency, 10, 20000);
    if (!fields.has("frequency")) fields.error("frequency", "missing: the starting pitch in Hz");
  }
  fields.number("minfrequency", voice.minFrequency, 0, 20000);
  fields.number("slide", voice.slide, -100, 100);
  fields.number("deltaslide", voice.deltaSlide, -1000, 1000);
  if (const Json* vibrato = fields.object("vibrato")) {
    Fields vib(*vibrato, fields.pathOf("vibrato"), fields.file(), fields.errors());
    vib.number("depth", voice.vibratoDepth, 0, 24);
    vib.number("speed", voice.vibratoSpeed, 0, 100);
    vib.finish();
  }
  if (const Json* arpeggio = fields.object("arpeggio")) {
    Fields arp(*arpeggio, fields.pathOf("arpeggio"), fields.file(), fields.errors());
    arp.number("change", voice.arpeggioChange, -48, 48);
    arp.number("time", voice.arpeggioTime, 0, 10);
    arp.finish();
  }
  fields.number("lowpass", voice.lowPass, 0, 22050);
  fields.number("highpass", voice.highPass, 0, 22050);
  fields.number("repeat", voice.repeat, 0, 10);
  fields.number("volume", voice.volume, 0, 1);
  // The seed passes through an int because integer() writes one. The voice's default goes in
  // first, so an absent or faulty field gives it back unchanged. The upper limit, 2 to the 30th,
  // fits an int.
  int seed = static_cast<int>(voice.seed);
  fields.integer("seed", seed, 1, 1 << 30);
  voice.seed = static_cast<std::uint32_t>(seed);
}

// A rest keeps its length so that the notes after it start at the right step.
struct PatternStep {
  int length = 0;
  std::optional<double> frequency; // none for a rest
};

// "E4/2 r ~/3" into notes, each fault naming the token by its place.
std::optional<std::vector<PatternStep>> parsePattern(const std::string& text, const std::string& field,
                                                     const std::string& file, Diagnostics& errors) {
  // "E4/2 r C4 ~/3" gives three steps: E4 of length 2, a rest of length 1, and C4 of length 1 + 3
  // = 4.
  std::vector<PatternStep> steps;
  std::istringstream in(text);
  std::string token;
  bool ok = true;
  for (int place = 1; in >> token; ++place) {
    // Records the fault without leaving the loop, so several bad tokens in one pattern are
    // reported together.
    auto fault = [&](const std::string& why) {
      errors.push_back({file, field, "token " + std::to_string(place) + " '" + token + "': " + why});
      ok = false;
    };
    std::string name = token;
    int length = 1;
    if (auto slash = token.find('/'); slash != std::string::npos) {
      name = token.substr(0, slash);
      const std::string count = token.substr(slash + 1);
      // The digits are checked before std::stoi runs, and at most three are let through, so the
      // conversion can neither throw nor overflow. Lengths run from 1 to 999; "C4/0" and "C4/" are
      // refused.
      if (count.empty() || count.size() > 3 || count.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(count) < 1) {
        fault("the length after / must be a whole number of steps from 1");
        continue;
      }
      length = std::stoi(count);
    }
    if (name == "r") {
      steps.push_back({length, std::nullopt});
    } else if (name == "~") {
      // Lengthens the last step instead of adding one. The list starts empty for each pattern, so
      // a hold cannot reach back into the pattern played before, nor across a rest.
      if (steps.empty() || !steps.back().frequency) fault("~ holds a note, but none comes before it");
      else steps.back().length += length;
    } else if (auto frequency = noteFrequency(name)) {
      steps.push_back({length, frequency});
    } else {
      fault("not a note (C4, F#3, Bb2), r for a rest, or ~ to hold the note before");
    }
  }
  // Asked only when no token failed; otherwise a pattern made of one bad token would also be
  // called empty.
  if (ok && steps.empty()) {
    errors.push_back({file, field, "a pattern needs at least one note or rest"});
    ok = false;
  }
  if (!ok) return std::nullopt;
  return steps;
}

} // namespace

// An effect comes in two forms: a "layers" list of voices, or the voice fields at the top level,
// which make a single layer. The name comes from the caller, not from the document.
std::optional<Sound> parseSound(const std::string& text, const std::string& name, const std::string& file,
                                Diagnostics& errors) {
  // The list may already hold faults of other files, so success is judged by growth, not by
  // emptiness.
  const size_t before = errors.size();
  auto doc = parseJson(text, file, errors);
  if (!doc) return std::nullopt;
  Sound sound;
  sound.name = name;
  Fields fields(*doc, "", file, errors);
  // Read only to mark it as known; the text is not used.
  fields.get("description");
  if (!fields.has("group"))
    fields.error("group", "missing: the mix group whose loudness this sound keeps (see " + std::string(kMixFile) + ")");
  fields.text("group", sound.group);
  const Json* indices = fields.get("indices");
  if (!indices || !indices->is_array() || indices->empty()) {
    fields.error("indices", "expected a list of the effect slots this sound fills, e.g. [4]");
  } else {
    for (size_t i = 0; i < indices->size(); ++i) {
      const Json& index = (*indices)[i];
      // The type is tested first because get would throw on a string. Bad entries are reported by
      // position while the good ones are still collected.
      if (!index.is_number_integer() || index.get<long long>() < 0 || index.get<long long>() > 255)
        errors.push_back({file, "indices[" + std::to_string(i) + "]", "expected a slot number from 0 to 255"});
      else sound.indices.push_back(index.get<int>());
    }
  }
  // With layers present the top-level voice fields are not read, so a "wave" left beside them is
  // reported as unknown instead of being ignored.
  if (const Json* layers = fields.get("layers")) {
    if (!layers->is_array() || layers->empty()) {
      fields.error("layers", "expected a list of voices");
    } else {
      for (size_t i = 0; i < layers->size(); ++i) {
        const std::string path = "layers[" + std::to_string(i) + "]";
        if (!(*layers)[i].is_object()) {
          errors.push_back({file, path, "expected an object"});
          continue;
        }
        SoundLayer layer;
        Fields voice((*layers)[i], path, file, errors);
        // The delay belongs to the list form; a sound without layers that names one gets an
        // unknown-field fault.
        voice.number("delay", layer.delay, 0, 10);
        readVoice(voice, layer.voice, nullptr);
        voice.finish();
        sound.layers.push_back(layer);
      }
    }
  } else {
    SoundLayer layer;
    readVoice(fields, layer.voice, nullptr);
    sound.layers.push_back(layer);
  }
  fields.finish();
  // One layer with some sustain or decay is enough. Attack does not count: a sound whose layers
  // have nothing but an attack is refused. This is judged only when the fields read without fault,
  // as a refused value leaves a default behind that says nothing about the file.
  const bool heard = std::any_of(sound.layers.begin(), sound.layers.end(),
                                 [](const SoundLayer& l) { return l.voice.sustain + l.voice.decay > 0; });
  if (errors.size() == before && !heard)
    errors.push_back({file, "envelope", "the sound has no length: sustain + decay is 0"});
  if (errors.size() != before) return std::nullopt;
  return sound;
}

// Instruments and patterns are read before the channels because channels refer to them by name.
// The result holds neither names nor patterns: channels carry an instrument index and a flat list
// of notes.
std::optional<Song> parseSong(const std::string& text, const std::string& name, const std::string& file,
                              Diagnostics& errors) {
  const size_t before = errors.size();
  auto doc = parseJson(text, file, errors);
  if (!doc) return std::nullopt;
  Song song;
  song.name = name;
  Fields fields(*doc, "", file, errors);
  fields.get("description");
  if (!fields.has("index")) fields.error("index", "missing: the music slot this piece fills");
  fields.integer("index", song.index, 0, 255);
  fields.integer("samplerate", song.rate, 8000, 48000);
  if (!fields.has("tempo")) fields.error("tempo", "missing: beats per minute");
  fields.number("tempo", song.tempo, 20, 400);
  fields.integer("stepsperbeat", song.stepsPerBeat, 1, 16);
  fields.flag("loop", song.loop);
  // Only ever down after the limiter: a louder piece would clip.
  fields.number("volume", song.volume, 0, 1);
  fields.text("group", song.group);

  // Maps a name to its place in song.instruments. The JSON object iterates in key order, so the
  // places follow the sorted names, not the order in the file; a refused entry takes no place.
  std::map<std::string, size_t> instruments;
  if (const Json* list = fields.object("instruments")) {
    for (auto it = list->begin(); it != list->end(); ++it) {
      const std::string path = "instruments." + it.key();
      if (!it->is_object()) {
        errors.push_back({file, path, "expected an object"});
        continue;
      }
      Instrument instrument;
      Fields voice(*it, path, file, errors);
      voice.number("gate", instrument.gate, 0.05, 1);
      readVoice(voice, instrument.voice, &instrument);
      voice.finish();
      instruments[it.key()] = song.instruments.size();
      song.instruments.push_back(instrument);
    }
  }
  // Holds only the patterns that parsed, so a name can be absent here although the document has
  // it.
  std::map<std::string, std::vector<PatternStep>> patterns;
  if (const Json* list = fields.object("patterns")) {
    for (auto it = list->begin(); it != list->end(); ++it) {
      const std::string path = "patterns." + it.key();
      if (!it->is_string()) {
        errors.push_back({file, path, "expected a string of notes"});
        continue;
      }
      if (auto steps = parsePattern(it->get<std::string>(), path, file, errors)) patterns[it.key()] = *steps;
    }
  }
  const Json* channels = fields.get("channels");
  if (!channels || !channels->is_array() || channels->empty()) {
    fields.error("channels", "expected a list of channels");
  } else {
    for (size_t c = 0; c < channels->size(); ++c) {
      const std::string path = "channels[" + std::to_string(c) + "]";
      if (!(*channels)[c].is_object()) {
        errors.push_back({file, path, "expected an object"});
        continue;
      }
      Fields ch((*channels)[c], path, file, errors);
      Channel channel;
      ch.number("volume", channel.volume, 0, 2);
      const Json* instrument = ch.get("instrument");
      // A missing field, a value that is no string and an unknown name all end at the same fault.
      auto known = instrument && instrument->is_string() ? instruments.find(instrument->get<std::string>())
                                                         : instruments.end();
      if (known == instruments.end()) ch.error("instrument", "expected the name of one of the instruments");
      else channel.instrument = known->second;
      const Json* sequence = ch.get("sequence");
      if (!sequence || !sequence->is_array() || sequence->empty()) {
        ch.error("sequence", "expected a list of pattern names");
      } else {
        for (size_t s = 0; s < sequence->size(); ++s) {
          const std::string entryPath = path + ".sequence[" + std::to_string(s) + "]";
          const Json& entry = (*sequence)[s];
          std::string patternName = entry.is_string() ? entry.get<std::string>() : "";
          int transpose = 0;
          // The first sign splits the entry: "a+5" plays pattern a five semitones up, "a-12" an
          // octave down. A sign in first place is left as part of the name, which is then looked
          // up whole.
          if (auto sign = patternName.find_first_of("+-"); sign != std::string::npos && sign > 0) {
            const std::string amount = patternName.substr(sign + 1);
            // Two digits at most, checked before std::stoi, keep the shift within 99 semitones and
            // the conversion from throwing.
            if (amount.empty() || amount.size() > 2 || amount.find_first_not_of("0123456789") != std::string::npos) {
              errors.push_back({file, entryPath, "a transposition is + or - and a number of semitones, e.g. a+5"});
              continue;
            }
            // The sign must be read before resize cuts it off the name.
            transpose = std::stoi(amount) * (patternName[sign] == '-' ? -1 : 1);
            patternName.resize(sign);
          }
          auto pattern = patterns.find(patternName);
          if (pattern == patterns.end()) {
            // A pattern that exists but failed to parse has already been reported, so it is not
            // called missing as well.
            if (!doc->contains("patterns") || !(*doc)["patterns"].contains(patternName))
              errors.push_back({file, entryPath, "no pattern is named '" + patternName + "'"});
            continue;
          }
          // channel.steps is the running position: notes start there, and rests only move it on.
          // With "E4/2 r C4", E4 starts at step 0, C4 at step 3, and the next pattern at step 4.
          // Twelve semitones make exp2(1) = 2, double the frequency.
          for (const PatternStep& step : pattern->second) {
            if (step.frequency)
              channel.notes.push_back({channel.steps, step.length, *step.frequency * std::exp2(transpose / 12.0)});
            channel.steps += step.length;
          }
        }
      }
      ch.finish();
      song.channels.push_back(channel);
    }
  }
  fields.finish();
  // Checked last and only on a piece without faults, since the length depends on the tempo and
  // steps, which may be leftover defaults after a refused field. Exactly 180 seconds still passes.
  if (errors.size() == before && song.steps() * song.stepSeconds() > 180)
    errors.push_back({file, "channels", "the piece runs longer than three minutes; check the patterns"});
  if (errors.size() != before) return std::nullopt;
  return song;
}

// Works in two passes: the groups are all read first, then compared, because a group may stand
// over one that comes later in the document.
std::optional<MixRules> parseMixRules(const std::string& text, const std::string& file, Diagnostics& errors) {
  const size_t before = errors.size();
  auto doc = parseJson(text, file, errors);
  if (!doc) return std::nullopt;
  MixRules rules;
  Fields fields(*doc, "", file, errors);
  fields.get("description");
  const Json* groups = fields.object("groups");
  if (!groups || groups->empty()) fields.error("groups", "expected the mix groups by name");
  if (groups) {
    for (auto it = groups->begin(); it != groups->end(); ++it) {
      const std::string path = "groups." + it.key();
      if (!it->is_object()) {
        errors.push_back({file, path, "expected an object"});
        continue;
      }
      LoudnessGroup group;
      group.name = it.key();
      Fields g(*it, path, file, errors);
      g.text("description", group.description);
      const Json* range = g.get("loudness");
      // The tests run left to right, so the size and types are known before the values are
      // compared. The pair must be in order, and the loudest may not exceed 0 dB.
      if (!range || !range->is_array() || range->size() != 2 || !(*range)[0].is_number() || !(*range)[1].is_number() ||
          (*range)[0].get<double>() > (*range)[1].get<double>() || (*range)[1].get<double>() > 0)
        g.error("loudness", "expected [quietest, loudest] in dB of full scale, e.g. [-14, -8]");
      else
        group.min = (*range)[0].get<double>(), group.max = (*range)[1].get<double>();
      // Without this object group.over is not set here, and the second pass skips groups where it
      // is empty.
      if (const Json* over = g.object("over")) {
        Fields o(*over, g.pathOf("over"), file, errors);
        o.text("group", group.over);
        o.number("db", group.overBy, 0, 40);
        o.finish();
      }
      g.finish();
      // Stored even when one of its fields was faulty, so that groups standing over it do not draw
      // a misleading message that it does not exist.
      rules.groups[group.name] = group;
    }
  }
  fields.finish();
  // The gap runs from this group's quietest to the other's loudest, so it holds for every pair of
  // clips within their ranges. With a minimum of -14 and a gap of 3, another group's loudest of
  // -18 passes (-18 + 3 = -15), while -16 fails, as -13 lies above -14.
  for (const auto& [name, group] : rules.groups) {
    if (group.over.empty()) continue;
    const LoudnessGroup* other = rules.find(group.over);
    const std::string path = "groups." + name + ".over";
    if (!other)
      errors.push_back({file, path + ".group", "no group is named '" + group.over + "'"});
    else if (group.min < other->max + group.overBy)
      errors.push_back({file, path,
                        "the " + name + " group's quietest (" + decibels(group.min) + ") must stand " +
                            decibels(group.overBy) + " over the " + other->name + " group's loudest (" +
                            decibels(other->max) + ")"});
  }
  if (errors.size() != before) return std::nullopt;
  return rules;
}

} // namespace duskrun::sfxgen
