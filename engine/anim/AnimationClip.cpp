/*
 * Builds animation clips from JSON files or sprite sheet sequences, and answers what a clip shows
 * or fires at a given time. A reference given to load is looked up in a shared cache first; a miss
 * goes through parse for a clip file or through fromSheetClip for a sheet's sequence, and parse
 * also calls fromSheetClip when a file builds on a sheet. For playback, localTime folds play time
 * into the clip before spriteAt is asked, while occurrences works on the unfolded window so that
 * each loop counts.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/assets/Content.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace duskrun {
namespace {

// Created on the first call and shared by load and clearCache. The transparent std::less<> lets
// load search with a string_view without building a string.
std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>>& clipCache() {
  static std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> cache;
  return cache;
}

// Matches the whole name exactly, case included. On an unknown name out keeps its old value, so
// the result must be checked.
bool parseProperty(const std::string& name, ClipProperty& out) {
  static const std::pair<const char*, ClipProperty> names[] = {
      {"position.x", ClipProperty::PositionX}, {"position.y", ClipProperty::PositionY},
      {"scale.x", ClipProperty::ScaleX},       {"scale.y", ClipProperty::ScaleY},
      {"rotation", ClipProperty::Rotation},    {"active", ClipProperty::Active},
      {"alpha", ClipProperty::Alpha}};
  for (const auto& [n, p] : names)
    if (name == n) {
      out = p;
      return true;
    }
  return false;
}

} // namespace

// With length 2, a looping clip maps 5 to 1 and -0.5 to 1.5, since fmod keeps the sign and the
// length is added back. An exact multiple such as 2 maps to 0, the start of the next loop, whereas
// a clip that does not loop stays at 2.
double AnimationClip::localTime(double playTime) const {
  if (length <= 0.0) return 0.0;
  if (!loop) return std::clamp(playTime, 0.0, length);
  double t = std::fmod(playTime, length);
  return t < 0.0 ? t + length : t;
}

// Finds the last key at or before time; a time ahead of the first key gets the first sprite. With
// keys at 0, 0.1 and 0.2, time 0.15 finds 0.2 as the next key and returns the one at 0.1. The
// pointer leads into sprites, so it lasts only as long as that list is unchanged.
const SpriteRef* AnimationClip::spriteAt(double time) const {
  if (sprites.empty()) return nullptr;
  auto next = std::upper_bound(sprites.begin(), sprites.end(), time,
                               [](double t, const ClipSpriteKey& k) { return t < k.time; });
  return next == sprites.begin() ? &sprites.front().sprite : &(next - 1)->sprite;
}

// Appends pairs of unwrapped time and event index. With length 1, an event at 0.25 and the window
// (0.5, 2.5], k starts at 0: 0.25 is filtered out, 1.25 and 2.25 are added, and 3.25 ends the
// loop.
void AnimationClip::occurrences(double from, double to, bool includeFrom,
                                std::vector<std::pair<double, size_t>>& out) const {
  for (size_t i = 0; i < events.size(); ++i) {
    const double e = events[i].time;
    if (!loop || length <= 0.0) {
      if ((e > from || (includeFrom && e == from)) && e <= to) out.emplace_back(e, i);
      continue;
    }
    // Every time e + k * length (k >= 0) inside the window.
    double k = std::max(0.0, std::floor((from - e) / length));
    // The start value of k can land at or before from, so the test inside still filters. Each time
    // is computed from k afresh, which keeps rounding errors from adding up over many loops.
    for (double at = e + k * length; at <= to; k += 1.0, at = e + k * length) {
      if (at > from || (includeFrom && at == from)) out.emplace_back(at, i);
    }
  }
  // Events were gathered one by one, not by time. The stable sort merges their loops and leaves
  // events at the same moment in list order.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Frame i starts at i / fps, and the length counts one more step after the last start so that the
// last frame is shown as long as the others: 6 frames at 12 fps start at 0 to 5/12 and end at 0.5.
std::shared_ptr<AnimationClip> AnimationClip::fromSheetClip(const SpriteSheet& sheet, const SpriteSheetClip& source) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = source.name;
  clip->loop = source.loop;
  const double step = 1.0 / static_cast<double>(source.fps);
  auto shared = SpriteSheet::load(sheet.resourcePath);
  for (size_t i = 0; i < source.frames.size(); ++i) {
    ClipSpriteKey key;
    key.time = static_cast<double>(i) * step;
    key.sprite.sheet = shared;
    key.sprite.frame = source.frames[i];
    clip->sprites.push_back(std::move(key));
  }
  clip->length = static_cast<double>(source.frames.size()) * step;
  return clip;
}

// Returns null only for a root that is not an AnimationClip object; other bad entries are reported
// and skipped while the rest is kept. The order matters: fps is needed by both sprite sources, and
// the length can be derived only after sprites, events and curves are read.
std::shared_ptr<AnimationClip> AnimationClip::parse(const Json& json, const std::string& file) {
  Content& content = Content::instance();
  // Used by readCurve, which reports through a context instead of through Content.
  FieldContext context;
  context.file = file;
  context.errors = &content.errorSink();
  if (!json.is_object() || json.value("type", std::string()) != "AnimationClip") {
    content.report(file, "type", "is not an animation clip");
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  clip->name = json.value("name", file);
  // Stays 0 when the file gives no usable rate; later steps test for that.
  double fps = 0.0;
  if (json.contains("fps")) {
    if (json["fps"].is_number() && json["fps"].get<double>() > 0.0)
      fps = json["fps"].get<double>();
    else
      content.report(file, "fps", "must be a number above 0");
  }
  // Tells a loop flag written in the file from the default, so that the sheet's own flag is taken
  // over only when the file sets none.
  bool loopSet = false;
  if (json.contains("loop")) {
    if (json["loop"].is_boolean()) {
      clip->loop = json["loop"].get<bool>();
      loopSet = true;
    } else {
      content.report(file, "loop", "is true or false");
    }
  }
  double naturalLength = 0.0;
  if (json.contains("sheetClip")) {
    std::string ref = json["sheetClip"].is_string() ? json["sheetClip"].get<std::string>() : std::string();
    // "path/to/sheet:clip" is split at the first colon. "hero0/run" loads the sheet
    // "sprites/hero0" but keeps the whole reference as the clip name. load splits references the
    // same way.
    std::string sheetPath = ref, clipName = ref;
    if (auto colon = ref.find(':'); colon != std::string::npos) {
      sheetPath = ref.substr(0, colon);
      clipName = ref.substr(colon + 1);
    } else {
      sheetPath = "sprites/" + ref.substr(0, ref.find('/'));
    }
    auto sheet = ref.empty() ? nullptr : SpriteSheet::load(sheetPath);
    const SpriteSheetClip* source = sheet ? sheet->clip(clipName) : nullptr;
    if (!source) {
      content.report(file, "sheetClip", "names no sheet clip: \"" + ref + "\"");
    } else {
      auto base = fromSheetClip(*sheet, *source);
      if (fps > 0.0) {
        // The clip's own rate overrides the sheet's.
        for (size_t i = 0; i < base->sprites.size(); ++i) base->sprites[i].time = static_cast<double>(i) / fps;
        base->length = static_cast<double>(base->sprites.size()) / fps;
      }
      clip->sprites = std::move(base->sprites);
      naturalLength = base->length;
      if (!loopSet) clip->loop = base->loop;
    }
  }
  if (json.contains("frames")) {
    const Json& frames = json["frames"];
    if (!frames.is_array()) {
      content.report(file, "frames", "is a list");
    } else {
      // An explicit list replaces the sprites taken from sheetClip instead of adding to them.
      clip->sprites.clear();
      for (size_t i = 0; i < frames.size(); ++i) {
        const Json& f = frames[i];
        const std::string where = "frames[" + std::to_string(i) + "]";
        ClipSpriteKey key;
        std::string name;
        if (f.is_string()) {
          // Stops the whole list, since every later frame name would give the same report.
          if (fps <= 0.0) {
            content.report(file, where, "a list of frame names needs \"fps\"");
            break;
          }
          key.time = static_cast<double>(i) / fps;
          name = f.get<std::string>();
        } else if (f.is_object() && f.contains("time") && f["time"].is_number() && f.contains("sprite") &&
                   f["sprite"].is_string()) {
          key.time = f["time"].get<double>();
          name = f["sprite"].get<std::string>();
        } else {
          content.report(file, where, "is a frame name or {\"time\", \"sprite\"}");
          continue;
        }
        std::string error;
        if (!SpriteRef::resolve(name, key.sprite, &error)) {
          content.report(file, where, error);
          continue;
        }
        clip->sprites.push_back(std::move(key));
      }
      // Timed frames may be written in any order, but spriteAt does a binary search and needs them
      // sorted.
      std::stable_sort(clip->sprites.begin(), clip->sprites.end(),
                       [](const ClipSpriteKey& a, const ClipSpriteKey& b) { return a.time < b.time; });
      // Timed frames end one frame after the last key when a rate is given: a last key at 0.4 with
      // fps 10 gives 0.5. Without a rate the last key's time is the end.
      if (!clip->sprites.empty())
        naturalLength = frames.size() > 0 && frames[0].is_string()
                            ? static_cast<double>(clip->sprites.size()) / fps
                            : clip->sprites.back().time + (fps > 0.0 ? 1.0 / fps : 0.0);
    }
  }
  if (json.contains("events")) {
    const Json& events = json["events"];
    if (!events.is_array())
      content.report(file, "events", "is a list");
    else
      for (size_t i = 0; i < events.size(); ++i) {
        const Json& e = events[i];
        const std::string where = "events[" + std::to_string(i) + "]";
        // The kind of each value is tested before it is read, so the comparison with 0 is reached
        // only for a number.
        if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !e.contains("function") ||
            !e["function"].is_string() || e["time"].get<double>() < 0.0) {
          content.report(file, where, "needs a time from 0 and a function name");
          continue;
        }
        ClipEvent event;
        event.time = e["time"].get<double>();
        event.function = e["function"].get<std::string>();
        // The first key whose value has the right kind wins, in the order int, float, string. If
        // none fits, the problem is reported but the event is still added, with a default
        // argument.
        if (e.contains("int") && e["int"].is_number_integer())
          event.argument = e["int"].get<int>();
        else if (e.contains("float") && e["float"].is_number())
          event.argument = e["float"].get<float>();
        else if (e.contains("string") && e["string"].is_string())
          event.argument = e["string"].get<std::string>();
        else if (e.contains("int") || e.contains("float") || e.contains("string"))
          content.report(file, where, "its argument is of the wrong kind");
        clip->events.push_back(std::move(event));
      }
    // The fallback length below reads the last entry as the latest event, and Animator::playedPast
    // takes the first match as the earliest.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  }
  double curveEnd = 0.0;
  if (json.contains("curves")) {
    const Json& curves = json["curves"];
    if (!curves.is_array())
      content.report(file, "curves", "is a list");
    else
      for (size_t i = 0; i < curves.size(); ++i) {
        const Json& c = curves[i];
        const std::string where = "curves[" + std::to_string(i) + "]";
        ClipCurve curve;
        if (!c.is_object() || !c.contains("property") || !c["property"].is_string() ||
            !parseProperty(c["property"].get<std::string>(), curve.property)) {
          content.report(file, where, "needs a property: position.x, position.y, scale.x, scale.y, rotation, active or alpha");
          continue;
        }
        curve.path = c.value("path", std::string());
        FieldContext::Scope scope(context, where);
        // A missing "curve" is passed on as null, which readCurve turns into an empty curve
        // without an error; the next line then drops it.
        readCurve(curve.curve, c.value("curve", Json()), context);
        if (curve.curve.empty()) continue;
        curveEnd = std::max(curveEnd, static_cast<double>(curve.curve.endTime()));
        clip->curves.push_back(std::move(curve));
      }
  }
  // A valid length in the file wins even when it is shorter than the frames or curves.
  if (json.contains("length")) {
    if (json["length"].is_number() && json["length"].get<double>() >= 0.0)
      clip->length = json["length"].get<double>();
    else
      content.report(file, "length", "is a number from 0");
  } else {
    // The longer of the two counts: frames lasting 0.5 with a curve ending at 0.8 give 0.8, and
    // spriteAt holds the last sprite meanwhile.
    clip->length = std::max(naturalLength, curveEnd);
    // A clip made of events alone lasts until its last event.
    if (clip->length == 0.0 && !clip->events.empty()) clip->length = clip->events.back().time;
  }
  // In a looping clip an event past the end would never come round.
  if (clip->loop)
    for (auto& e : clip->events)
      if (e.time > clip->length) {
        content.report(file, "events", "event \"" + e.function + "\" lies past the clip's end; it runs at the end");
        // The list stays in time order, because the events after this one are at least as late and
        // are moved to the same time.
        e.time = clip->length;
      }
  return clip;
}

// The cache key is the reference as written. Without a colon a clip file of that name is tried
// first, and the sheet reading is used only if no such file exists.
std::shared_ptr<const AnimationClip> AnimationClip::load(std::string_view reference) {
  auto& cache = clipCache();
  if (auto it = cache.find(reference); it != cache.end()) return it->second;
  Content& content = Content::instance();
  std::shared_ptr<const AnimationClip> clip;
  const std::string ref(reference);
  if (ref.find(':') == std::string::npos && content.exists(ref)) {
    if (auto json = content.loadJson(ref)) clip = parse(*json, ref);
  } else {
    std::string sheetPath, clipName = ref;
    if (auto colon = ref.find(':'); colon != std::string::npos) {
      sheetPath = ref.substr(0, colon);
      clipName = ref.substr(colon + 1);
    } else if (auto slash = ref.find('/'); slash != std::string::npos) {
      sheetPath = "sprites/" + ref.substr(0, slash);
    }
    // The path is still empty for a reference with neither colon nor slash, which then goes
    // straight to the report.
    if (!sheetPath.empty() && content.exists(sheetPath))
      if (auto sheet = SpriteSheet::load(sheetPath))
        if (const SpriteSheetClip* source = sheet->clip(clipName)) clip = fromSheetClip(*sheet, *source);
    if (!clip) content.report(ref, "", "no animation clip or sheet clip by this name");
  }
  // A null result is stored too, so a bad reference is looked up and reported once until
  // clearCache is called.
  cache.emplace(ref, clip);
  return clip;
}

// Clips still held elsewhere live on through their shared pointers; later loads build new ones.
void AnimationClip::clearCache() { clipCache().clear(); }

} // namespace duskrun
