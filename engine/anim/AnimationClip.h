#pragma once
// A clip: sprite frames keyed by time, events at times that call a named operation
// on the components of the animated object, and optional curves that move, scale or
// switch on and off the object's children. Format in engine/anim/README.md.
#include "engine/anim/AnimationCurve.h"
#include "engine/anim/SpriteSheet.h"
#include "engine/core/TypeRegistry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace duskrun {

struct ClipSpriteKey {
  double time = 0.0;
  SpriteRef sprite;
};

struct ClipEvent {
  double time = 0.0;
  std::string function;
  OpArg argument;
};

// Alpha fades whatever on the object takes it (AlphaTarget: a canvas group, a UI graphic).
enum class ClipProperty { PositionX, PositionY, ScaleX, ScaleY, Rotation, Active, Alpha };

struct ClipCurve {
  // Child below the animated object ("" is the object itself).
  std::string path;
  ClipProperty property = ClipProperty::PositionX;
  AnimationCurve curve;
};

class AnimationClip {
public:
  std::string name;
  double length = 0.0;
  bool loop = true;
  std::vector<ClipSpriteKey> sprites; // by time
  std::vector<ClipEvent> events;      // by time
  std::vector<ClipCurve> curves;

  // Where in the clip an unwrapped play time falls: wraps for loops, holds the end otherwise.
  double localTime(double playTime) const;
  // The sprite shown at a local time; null when the clip has no sprites.
  const SpriteRef* spriteAt(double localTime) const;

  // Calls fn(event) for every event reached when play time moves from `from` to `to`
  // (unwrapped, to >= from): each occurrence in (from, to], and at `from` itself too
  // when `includeFrom` (the first update after the state was entered). Occurrences
  // come in time order across loops, so a frame that jumps over several loops calls
  // each event once per loop and none twice.
  template <typename F> void forEachEvent(double from, double to, bool includeFrom, F&& fn) const;

  // A clip file ("anim/Hero0/Attack1") or a sheet's frame sequence ("hero0/run", or
  // "path/to/sheet:clip"); loaded and cached, null after a report when it names nothing.
  static std::shared_ptr<const AnimationClip> load(std::string_view reference);
  static std::shared_ptr<AnimationClip> parse(const Json& json, const std::string& file);
  // A clip that plays a sheet's sequence as it is.
  static std::shared_ptr<AnimationClip> fromSheetClip(const SpriteSheet& sheet, const SpriteSheetClip& clip);
  static void clearCache();

private:
  void occurrences(double from, double to, bool includeFrom, std::vector<std::pair<double, size_t>>& out) const;
};

template <typename F> void AnimationClip::forEachEvent(double from, double to, bool includeFrom, F&& fn) const {
  if (events.empty() || to < from) return;
  thread_local std::vector<std::pair<double, size_t>> hits;
  hits.clear();
  occurrences(from, to, includeFrom, hits);
  // Copy first: a called operation may play another state and reload nothing, but
  // the list must stay what it was while we walk it.
  const auto found = hits;
  for (const auto& [time, index] : found) fn(events[index]);
}

} // namespace duskrun
