/*
 * Builds a list of shared clips from a JSON document and hands them out by index. Loading never
 * fails outright: an unreadable or malformed document gives an empty table that still knows its
 * source, for later log lines. Problems go to the content report and, if the caller passed a list,
 * to that as well.
 */
#include "engine/audio/AudioClipTable.h"

#include "engine/assets/Content.h"
#include "engine/core/Log.h"

namespace duskrun {

AudioClipTable AudioClipTable::load(const std::string& resourcePath, std::vector<std::string>* errors) {
  AudioClipTable table;
  table.source_ = resourcePath;
  auto& content = Content::instance();
  const std::string file = resourcePath + ".json";
  auto report = [&](const std::string& field, const std::string& reason) {
    content.report(file, field, reason);
    if (errors) errors->push_back(file + ": " + field + ": " + reason);
  };
  auto doc = content.loadJson(resourcePath);
  if (!doc) {
    if (errors) errors->push_back(file + ": cannot be read");
    // Content::report is not called on this path; only the caller's list gets a line.
    return table;
  }
  if (!doc->is_object() || !doc->contains("clips") || !(*doc)["clips"].is_array()) {
    report("clips", "a clip table needs a list of sound files");
    return table;
  }
  const auto& clips = (*doc)["clips"];
  for (size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].is_null()) {
      table.clips_.push_back(nullptr);
    } else if (clips[i].is_string() && !clips[i].get<std::string>().empty()) {
      table.clips_.push_back(AudioClip::get(clips[i].get<std::string>()));
    } else {
      report("clips[" + std::to_string(i) + "]", "expected a sound file path or null");
      // The slot is pushed even for a bad entry: in ["a.wav", 5, "b.wav"], "b.wav" stays at index
      // 2.
      table.clips_.push_back(nullptr);
    }
  }
  return table;
}

std::shared_ptr<const AudioClip> AudioClipTable::at(int index) const {
  if (index < 0 || index >= static_cast<int>(clips_.size())) {
    logWarning(source_, ": no clip ", index, " (the table has ", clips_.size(), ")");
    return nullptr;
  }
  // An empty slot is logged on each request, then returned as null, so callers must check the
  // result.
  if (!clips_[index]) logWarning(source_, ": clip ", index, " is an empty slot");
  return clips_[index];
}

} // namespace duskrun
