#pragma once
// Sprite sheets made by the art tool (content/sprites/<sheet>.json beside its PNG;
// the format is described in content/sprites/README.md): named frames with their
// rectangle in the image, a pivot and the sheet's pixels per unit, plus named frame
// sequences. Loaded once per run and shared.
#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace duskrun {

struct SpriteFrame {
  std::string name;
  // In the image, pixels from its top-left, y down.
  int x = 0, y = 0, w = 0, h = 0;
  // Pixels from the frame's bottom-left, y up.
  Vec2 pivot{};
  // The pivot as a fraction of the frame ({0.5, 0} is bottom centre).
  Vec2 normalizedPivot() const {
    return {w > 0 ? pivot.x / static_cast<float>(w) : 0.5f, h > 0 ? pivot.y / static_cast<float>(h) : 0.5f};
  }
};

struct SpriteSheetClip {
  std::string name;
  std::vector<const SpriteFrame*> frames;
  float fps = 10.0f;
  bool loop = true;
};

class SpriteSheet {
public:
  // Resource path of the description ("sprites/hero0") and of its image ("sprites/hero0.png").
  std::string resourcePath;
  std::string imagePath;
  float pixelsPerUnit = 16.0f;

  const SpriteFrame* frame(std::string_view name) const;
  const SpriteSheetClip* clip(std::string_view name) const;
  const std::map<std::string, SpriteFrame, std::less<>>& frames() const { return frames_; }
  const std::map<std::string, SpriteSheetClip, std::less<>>& clips() const { return clips_; }

  // Parses a description; problems are reported to Content (file, field, reason) and
  // the frames that can be read are kept.
  static std::shared_ptr<SpriteSheet> parse(const Json& json, const std::string& resourcePath);
  // Loaded and cached; null (after a report) when the file is missing or unusable.
  static std::shared_ptr<const SpriteSheet> load(std::string_view resourcePath);
  static void clearCache();

private:
  std::map<std::string, SpriteFrame, std::less<>> frames_;
  std::map<std::string, SpriteSheetClip, std::less<>> clips_;
};

// One frame of one sheet: what a sprite renderer shows. In content it is written
// "hero0/idle/0" (the first part of a frame's name is its sheet under sprites/) or,
// for a sheet elsewhere, "path/to/sheet:frame".
struct SpriteRef {
  std::shared_ptr<const SpriteSheet> sheet;
  const SpriteFrame* frame = nullptr;

  explicit operator bool() const { return frame != nullptr; }
  std::string text() const;
  // Resolves a content reference; false (and a report) when it names nothing.
  static bool resolve(std::string_view text, SpriteRef& out, std::string* error = nullptr);
  friend bool operator==(const SpriteRef& a, const SpriteRef& b) { return a.frame == b.frame; }
};

template <> struct FieldCodec<SpriteRef> {
  static Json write(const SpriteRef& ref) { return ref ? Json(ref.text()) : Json(); }
  static void read(SpriteRef& ref, const Json& json, FieldContext& context);
};

} // namespace duskrun
