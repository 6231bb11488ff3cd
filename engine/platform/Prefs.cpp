/*
 * Keeps the preferences as one JSON object in memory, loaded on first access and shared by all
 * calls. Getters read that object; setters change it and write the whole file at once. Access goes
 * through values(), which loads or reloads as needed. The shared object has no lock, so calls must
 * not overlap between threads.
 */
#include "engine/platform/Prefs.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileIO.h"

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>

namespace duskrun {
namespace {

// {"key": {"int": 1}} keeps the kind of each value, so a key read as the wrong kind
// falls back instead of being reinterpreted.
struct Store {
  // Empty until the first load and again after reload(); values() takes that as the sign to read
  // the file.
  std::optional<nlohmann::json> values;
  std::filesystem::path loadedFrom;
};

Store& store() {
  static Store s;
  return s;
}

std::string stamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &utc);
  return buffer;
}

nlohmann::json& values() {
  Store& s = store();
  const auto path = Prefs::file();
  // The path is compared too, so moving the data folder during a run loads the preferences of the
  // new place instead of carrying the old ones over.
  if (s.values && s.loadedFrom == path) return *s.values;
  s.loadedFrom = path;
  s.values = nlohmann::json::object();
  auto text = readFile(path);
  if (!text) return *s.values;
  // With exceptions turned off, a syntax error yields a discarded value, which the next line
  // tests. Valid JSON that is not an object, such as a list, is set aside as well.
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    auto aside = std::filesystem::path(path.string() + ".unreadable-" + stamp());
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    logError("preferences file ", path.string(), " is unreadable; kept it as ", aside.string(),
             ec ? " (could not move it: " + ec.message() + ")" : std::string(), " and started afresh");
    return *s.values;
  }
  s.values = std::move(doc);
  return *s.values;
}

void save() {
  if (!writeFileAtomic(Prefs::file(), values().dump(2))) logError("preferences not saved");
}

// After setInt("a", 5) the entry is {"a": {"int": 5}}; getFloat("a", 0.5f) finds no "float" inside
// and returns 0.5. A hand-edited entry of the wrong shape also gives the fallback.
template <typename T> T read(const std::string& key, const char* kind, T fallback) {
  const auto& v = values();
  auto it = v.find(key);
  if (it == v.end() || !it->is_object() || !it->contains(kind)) return fallback;
  const auto& stored = (*it)[kind];
  if constexpr (std::is_same_v<T, std::string>) {
    return stored.is_string() ? stored.get<std::string>() : fallback;
  } else {
    return stored.is_number() ? stored.get<T>() : fallback;
  }
}

} // namespace

std::filesystem::path Prefs::file() { return DataFolder::path() / "prefs.json"; }

int Prefs::getInt(const std::string& key, int fallback) { return read<int>(key, "int", fallback); }
float Prefs::getFloat(const std::string& key, float fallback) { return read<float>(key, "float", fallback); }
std::string Prefs::getString(const std::string& key, const std::string& fallback) {
  return read<std::string>(key, "string", fallback);
}

void Prefs::setInt(const std::string& key, int value) {
  // Replaces the whole entry, so a key holds one kind at a time and an earlier float or string
  // under it is gone.
  values()[key] = {{"int", value}};
  save();
}
void Prefs::setFloat(const std::string& key, float value) {
  values()[key] = {{"float", value}};
  save();
}
void Prefs::setString(const std::string& key, const std::string& value) {
  values()[key] = {{"string", value}};
  save();
}

bool Prefs::hasKey(const std::string& key) { return values().contains(key); }

void Prefs::deleteKey(const std::string& key) {
  if (values().erase(key) > 0) save();
}

void Prefs::deleteAll() {
  // values() loads first, so an unparsable file is moved aside before the empty object is written.
  values() = nlohmann::json::object();
  save();
}

void Prefs::reload() { store().values.reset(); }

} // namespace duskrun
