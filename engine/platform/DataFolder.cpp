/*
 * Picks the folder for the program's files and creates it on request. A folder given to set()
 * wins; otherwise fromEnvironment() tries each variable in turn and ends with a folder under the
 * current directory. Nothing is cached, so a changed override or variable shows at the next
 * path().
 */
#include "engine/platform/DataFolder.h"

#include "engine/core/Log.h"

#include <cstdlib>

namespace duskrun {
namespace {

std::filesystem::path& overridePath() {
  static std::filesystem::path folder;
  return folder;
}

// A variable that is set but empty counts as unset, so the search moves on.
const char* nonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return (value && *value) ? value : nullptr;
}

} // namespace

std::filesystem::path DataFolder::fromEnvironment() {
  if (const char* dir = nonEmptyEnv("DUSKRUN_DATA_DIR")) return dir;
  if (const char* xdg = nonEmptyEnv("XDG_DATA_HOME")) return std::filesystem::path(xdg) / "duskrun";
  if (const char* home = nonEmptyEnv("HOME")) return std::filesystem::path(home) / ".local" / "share" / "duskrun";
  return std::filesystem::current_path() / "duskrun-data";
}

std::filesystem::path DataFolder::path() {
  std::filesystem::path folder = overridePath().empty() ? fromEnvironment() : overridePath();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) logError("cannot create data folder ", folder.string(), ": ", ec.message());
  return folder;
}

void DataFolder::set(const std::filesystem::path& folder) { overridePath() = folder; }

} // namespace duskrun
