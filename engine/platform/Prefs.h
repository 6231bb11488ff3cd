#pragma once
// Stored preferences (int, float, string by key), kept in prefs.json in the data
// folder. Every change is written at once by replacing the file, so a crash never
// leaves a half-written one. An unreadable file is kept aside, not overwritten.
#include <filesystem>
#include <string>

namespace duskrun {

class Prefs {
public:
  static int getInt(const std::string& key, int fallback = 0);
  static float getFloat(const std::string& key, float fallback = 0.0f);
  static std::string getString(const std::string& key, const std::string& fallback = "");
  static void setInt(const std::string& key, int value);
  static void setFloat(const std::string& key, float value);
  static void setString(const std::string& key, const std::string& value);
  static bool hasKey(const std::string& key);
  static void deleteKey(const std::string& key);
  static void deleteAll();

  // Forgets what is in memory; the next access reads the file again (a restart).
  static void reload();
  static std::filesystem::path file();
};

} // namespace duskrun
