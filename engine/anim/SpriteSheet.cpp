/*
 * Turns sprite sheet descriptions into shared sheets and resolves the frame references written in
 * content. A reference goes from FieldCodec<SpriteRef>::read to SpriteRef::resolve, which works
 * out the sheet path, gets the sheet from SpriteSheet::load and looks the frame up by name. Loaded
 * sheets, and failed loads as null, sit in one cache shared by the whole process. Clips and
 * references point straight at frames inside a sheet, so those pointers hold only while the sheet
 * lives.
 */
#include "engine/anim/SpriteSheet.h"

#include "engine/assets/Content.h"

namespace duskrun {
namespace {

// Keyed by resource path; a null value marks a load that failed. std::less<> lets find take a
// string_view without building a string.
std::map<std::string, std::shared_ptr<const SpriteSheet>, std::less<>>& sheetCache() {
  static std::map<std::string, std::shared_ptr<const SpriteSheet>, std::less<>> cache;
  return cache;
}

// The contains test must come first, since operator[] on a const Json needs the key to exist. A
// value written as 3.0 counts as a float and fails.
bool isInt(const Json& j, const char* key) { return j.contains(key) && j[key].is_number_integer(); }

} // namespace

const SpriteFrame* SpriteSheet::frame(std::string_view name) const {
  auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : &it->second;
}

const SpriteSheetClip* SpriteSheet::clip(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

std::shared_ptr<SpriteSheet> SpriteSheet::parse(const Json& json, const std::string& resourcePath) {
  Content& content = Content::instance();
  auto sheet = std::make_shared<SpriteSheet>();
  sheet->resourcePath = resourcePath;
  if (!json.is_object() || json.value("type", std::string()) != "SpriteSheet") {
    content.report(resourcePath, "type", "is not a sprite sheet");
    return nullptr;
  }
  if (!json.contains("image") || !json["image"].is_string()) {
    content.report(resourcePath, "image", "needs the file name of the sheet's PNG");
    return nullptr;
  }
  // The image is named relative to the description's own folder.
  const std::string image = json["image"].get<std::string>();
  // "sprites/hero0" with image "hero0.png" gives "sprites/hero0.png"; a path without a slash
  // leaves the image name as it is.
  const size_t slash = resourcePath.rfind('/');
  sheet->imagePath = slash == std::string::npos ? image : resourcePath.substr(0, slash + 1) + image;
  if (json.contains("pixelsPerUnit")) {
    if (json["pixelsPerUnit"].is_number() && json["pixelsPerUnit"].get<float>() > 0.0f)
      sheet->pixelsPerUnit = json["pixelsPerUnit"].get<float>();
    else
      content.report(resourcePath, "pixelsPerUnit", "must be a number above 0; using 16");
  }
  // Frames must be read before clips, which look their frames up by name in the finished map.
  if (json.contains("frames") && json["frames"].is_object()) {
    for (const auto& [name, f] : json["frames"].items()) {
      if (!f.is_object() || !isInt(f, "x") || !isInt(f, "y") || !isInt(f, "w") || !isInt(f, "h") ||
          f["w"].get<int>() <= 0 || f["h"].get<int>() <= 0) {
        content.report(resourcePath, "frames." + name, "needs whole-number x, y and positive w, h");
        continue;
      }
      SpriteFrame frame;
      frame.name = name;
      frame.x = f["x"].get<int>();
      frame.y = f["y"].get<int>();
      frame.w = f["w"].get<int>();
      frame.h = f["h"].get<int>();
      if (f.contains("pivot")) {
        const Json& p = f["pivot"];
        if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
          frame.pivot = {p[0].get<float>(), p[1].get<float>()};
        else
          content.report(resourcePath, "frames." + name + ".pivot", "is [px, py]");
      } else {
        // Without a pivot the centre is used: a 16 by 24 frame gets {8, 12}. A malformed pivot is
        // reported and leaves {0, 0}, the bottom-left corner.
        frame.pivot = {static_cast<float>(frame.w) * 0.5f, static_cast<float>(frame.h) * 0.5f};
      }
      sheet->frames_.emplace(name, std::move(frame));
    }
  } else {
    content.report(resourcePath, "frames", "needs an object of named frames");
  }
  if (json.contains("clips") && json["clips"].is_object()) {
    for (const auto& [name, c] : json["clips"].items()) {
      SpriteSheetClip clip;
      clip.name = name;
      if (!c.is_object() || !c.contains("frames") || !c["frames"].is_array()) {
        content.report(resourcePath, "clips." + name, "needs a list of frames");
        continue;
      }
      for (const auto& f : c["frames"]) {
        // Points into frames_, whose map nodes stay put when others are added. The clips of a
        // copied SpriteSheet would still point into the original.
        const SpriteFrame* frame = f.is_string() ? sheet->frame(f.get<std::string>()) : nullptr;
        // An unknown frame shortens the clip rather than dropping it, so a clip can end up with no
        // frames at all.
        if (!frame) {
          content.report(resourcePath, "clips." + name, "names a frame the sheet does not have: " + f.dump());
          continue;
        }
        clip.frames.push_back(frame);
      }
      // An fps of 0 or less, or a value of the wrong kind, keeps the default without a report.
      if (c.contains("fps") && c["fps"].is_number() && c["fps"].get<float>() > 0.0f) clip.fps = c["fps"].get<float>();
      if (c.contains("loop") && c["loop"].is_boolean()) clip.loop = c["loop"].get<bool>();
      sheet->clips_.emplace(name, std::move(clip));
    }
  }
  return sheet;
}

std::shared_ptr<const SpriteSheet> SpriteSheet::load(std::string_view resourcePath) {
  auto& cache = sheetCache();
  // A hit may be null: that path failed earlier and was reported then.
  if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
  std::shared_ptr<const SpriteSheet> sheet;
  if (!Content::instance().exists(resourcePath)) {
    Content::instance().report(std::string(resourcePath), "", "no such sprite sheet");
  } else if (auto json = Content::instance().loadJson(resourcePath)) {
    sheet = parse(*json, std::string(resourcePath));
  }
  // A missing sheet is remembered too, so it is reported once rather than every frame.
  cache.emplace(std::string(resourcePath), sheet);
  return sheet;
}

// References already handed out keep their sheets alive, and failed paths are tried again. Content
// caches the JSON itself, so rereading a changed file also needs Content::clearCache.
void SpriteSheet::clearCache() { sheetCache().clear(); }

std::string SpriteRef::text() const {
  if (!frame || !sheet) return {};
  // Frame "hero0/idle/0" gives "sprites/hero0"; if that is the sheet's path, the frame name alone
  // is enough.
  const std::string shorthand = "sprites/" + frame->name.substr(0, frame->name.find('/'));
  return shorthand == sheet->resourcePath ? frame->name : sheet->resourcePath + ":" + frame->name;
}

bool SpriteRef::resolve(std::string_view text, SpriteRef& out, std::string* error) {
  // Cleared first, so a failed call leaves an empty reference instead of the previous frame.
  out = {};
  std::string sheetPath;
  std::string frameName;
  if (const size_t colon = text.find(':'); colon != std::string_view::npos) {
    sheetPath = std::string(text.substr(0, colon));
    frameName = std::string(text.substr(colon + 1));
  } else {
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
      if (error) *error = "\"" + std::string(text) + "\" is not a frame name (sheet/frame)";
      return false;
    }
    // The first part picks the sheet but also stays in the frame name: "hero0/idle/0" is looked up
    // whole in "sprites/hero0".
    sheetPath = "sprites/" + std::string(text.substr(0, slash));
    frameName = std::string(text);
  }
  auto sheet = SpriteSheet::load(sheetPath);
  if (!sheet) {
    if (error) *error = "no sprite sheet \"" + sheetPath + "\"";
    return false;
  }
  const SpriteFrame* frame = sheet->frame(frameName);
  if (!frame) {
    if (error) *error = "sheet \"" + sheetPath + "\" has no frame \"" + frameName + "\"";
    return false;
  }
  // Holding the sheet keeps the frame valid after the cache is cleared.
  out.sheet = std::move(sheet);
  out.frame = frame;
  return true;
}

void FieldCodec<SpriteRef>::read(SpriteRef& ref, const Json& json, FieldContext& context) {
  ref = {};
  if (json.is_null()) return;
  if (!json.is_string()) return context.error("expected a frame name, got " + detail::typeName(json));
  std::string error;
  if (!SpriteRef::resolve(json.get<std::string>(), ref, &error)) context.error(error);
}

} // namespace duskrun
