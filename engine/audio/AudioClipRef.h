#pragma once
// A component field naming one sound file, for objects that carry their own clips:
//   "hitclip": "audio/sfx/boss_hit.wav"
#include "engine/audio/AudioClip.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/TypeRegistry.h"

namespace duskrun {

struct AudioClipRef {
  std::shared_ptr<const AudioClip> clip;
  const AudioClip* get() const { return clip.get(); }
  explicit operator bool() const { return static_cast<bool>(clip); }
};

template <> struct FieldCodec<AudioClipRef> {
  static Json write(const AudioClipRef& ref) { return ref.clip ? Json(ref.clip->path()) : Json(); }
  static void read(AudioClipRef& ref, const Json& json, FieldContext& context) {
    ref = {};
    if (json.is_null()) return;
    if (!json.is_string()) return context.error("expected a sound file path, got " + detail::typeName(json));
    ref.clip = AudioClip::get(json.get<std::string>());
  }
};

} // namespace duskrun
