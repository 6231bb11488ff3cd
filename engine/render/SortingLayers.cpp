/*
 * Maps sorting layer names to their positions in one shared list, filled from content on the first
 * lookup unless setNames has supplied it. Readers go through ensureLoaded first, so the list holds
 * at least one name by the time it is searched. index builds on find and turns an unknown name
 * into a usable position, where find answers -1.
 */
#include "engine/render/SortingLayers.h"

#include "engine/assets/Content.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <set>

namespace duskrun {
namespace {

struct Table {
  bool loaded = false;
  std::vector<std::string> names;
  std::set<std::string, std::less<>> reported;
};

Table& table() {
  static Table t;
  return t;
}

void ensureLoaded() {
  Table& t = table();
  if (t.loaded) return;
  // Set before reading, so a missing or malformed file is tried once and not again on every
  // lookup.
  t.loaded = true;
  t.names.clear();
  const char* path = "anim/SortingLayers";
  if (Content::instance().exists(path)) {
    auto json = Content::instance().loadJson(path);
    if (json && json->contains("layers") && (*json)["layers"].is_array()) {
      for (const auto& item : (*json)["layers"]) {
        if (item.is_string())
          t.names.push_back(item.get<std::string>());
        else
          Content::instance().report(path, "layers", "every layer is a name");
      }
    } else if (json) {
      Content::instance().report(path, "layers", "expected a list of names");
    }
  }
  if (t.names.empty()) t.names.push_back("Default");
}

} // namespace

int SortingLayers::find(std::string_view name) {
  ensureLoaded();
  const auto& names = table().names;
  auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

int SortingLayers::index(std::string_view name) {
  int found = find(name);
  if (found >= 0) return found;
  Table& t = table();
  // insert succeeds only the first time a name is seen, which keeps a lookup repeated every frame
  // from flooding the log.
  if (t.reported.insert(std::string(name)).second)
    logWarning("unknown sorting layer \"", name, "\"; drawing it on \"Default\"");
  int fallback = find("Default");
  return fallback < 0 ? 0 : fallback;
}

std::string SortingLayers::name(int index) {
  ensureLoaded();
  const auto& names = table().names;
  return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<size_t>(index)] : std::string();
}

const std::vector<std::string>& SortingLayers::names() {
  ensureLoaded();
  return table().names;
}

void SortingLayers::setNames(std::vector<std::string> names) {
  Table& t = table();
  t.reported.clear();
  // An empty list only drops the loaded mark; the old names stay until the next lookup clears and
  // rereads them.
  if (names.empty()) {
    t.loaded = false;
    return;
  }
  t.names = std::move(names);
  t.loaded = true;
}

} // namespace duskrun
