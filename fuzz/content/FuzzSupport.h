#pragma once
// What the content fuzzers share: the game's own content folder (templates they name
// are found), a scratch data folder, and a silent log, so a run measures the loaders
// rather than the terminal.
#include "engine/assets/Content.h"
#include "engine/core/JsonDepth.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace duskrun::fuzz {

inline void setUpOnce() {
  static const bool done = [] {
    Content::instance().setRoot(DUSKRUN_FUZZ_CONTENT);
    std::string scratch = (std::filesystem::temp_directory_path() / "duskrun-fuzz-XXXXXX").string();
    if (mkdtemp(scratch.data())) DataFolder::set(scratch);
    if (!std::getenv("DUSKRUN_FUZZ_LOG")) setLogSink([](LogLevel, std::string_view) {});
    return true;
  }();
  (void)done;
}

// The document the content loaders would see, or nothing where they refuse the text.
inline std::optional<nlohmann::json> contentDocument(std::string_view text) {
  Content::instance().clearErrors();
  if (jsonNestingDepth(text) > kMaxContentNesting) return std::nullopt;
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return std::nullopt;
  return doc;
}

} // namespace duskrun::fuzz
