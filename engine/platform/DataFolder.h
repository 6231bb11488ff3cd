#pragma once
// The application's private data folder: where the save, the preferences and the
// device identifier live. $XDG_DATA_HOME/duskrun, else ~/.local/share/duskrun;
// --data-dir DIR or DUSKRUN_DATA_DIR moves it (every test does).
#include <filesystem>

namespace duskrun {

class DataFolder {
public:
  // The folder in use; created on first use.
  static std::filesystem::path path();
  // Points the folder elsewhere (the command line's --data-dir). An empty path goes
  // back to the environment and XDG rules.
  static void set(const std::filesystem::path& folder);
  // What the environment alone would choose, without creating it.
  static std::filesystem::path fromEnvironment();
};

} // namespace duskrun
