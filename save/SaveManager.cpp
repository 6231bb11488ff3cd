#include "save/SaveManager.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileIO.h"
#include "save/Encryption.h"
#include "save/SaveDocument.h"

#include <ctime>

#ifndef DUSKRUN_SAVE_PASSWORD
#error "DUSKRUN_SAVE_PASSWORD comes from the build setting in save/CMakeLists.txt"
#endif

namespace duskrun {

namespace fs = std::filesystem;

const char* const SaveManager::hashkey = DUSKRUN_SAVE_PASSWORD;

namespace {

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string localTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

} // namespace

SaveManager::SaveManager() {
  try {
    dir_ = (DataFolder::path() / folder).string();
  } catch (const std::exception& e) {
    logError("save: cannot find the data folder: ", e.what());
    dir_ = folder;
  }
  path_ = dir_ + "/" + filename;
}

std::optional<Data> SaveManager::decodeFileText(std::string_view fileText, std::string_view password,
                                                std::string* error, std::string* json) {
  // Text editors like to put a byte-order mark in front; it is not part of the save.
  if (fileText.starts_with("\xEF\xBB\xBF")) fileText.remove_prefix(3);
  std::string why;
  auto plain = Encryption::Decrypt(fileText, password, &why);
  if (!plain) {
    setError(error, std::move(why));
    return std::nullopt;
  }
  auto data = SaveDocument::fromJson(*plain, &why);
  if (!data) {
    setError(error, std::move(why));
    return std::nullopt;
  }
  if (json) *json = std::move(*plain);
  return data;
}

std::optional<std::string> SaveManager::encodeFileText(const Data& data, std::string_view password,
                                                       std::string* error, std::string* json) {
  std::string text = SaveDocument::toJson(data);
  auto fileText = Encryption::Encrypt(text, password, error);
  if (fileText && json) *json = std::move(text);
  return fileText;
}

bool SaveManager::LoadGame() {
  try {
    std::error_code ec;
    if (!fs::is_directory(dir_, ec)) {
      fs::create_directories(dir_, ec);
      if (ec || !fs::is_directory(dir_, ec)) {
        logError("save: cannot create the save folder ", dir_, ec ? ": " + ec.message() : std::string());
        return false;
      }
      return SaveGame();
    }
    if (!exists(path_)) {
      if (exists(backupPath()) && loadBackup("the save file is missing")) return true;
      return SaveGame();
    }
    std::string error = "the file cannot be read";
    if (auto text = readFile(path_)) {
      std::string json;
      std::optional<Data> data;
      if (isKnown(*text)) {
        json = known_->json;
        data = SaveDocument::fromJson(json, &error);
      } else {
        data = decodeFileText(*text, hashkey, &error, &json);
      }
      if (data) {
        P_Data = std::move(*data);
        json_ = json;
        known_ = KnownFile{std::move(*text), std::move(json)};
        return true;
      }
    }
    logError("save: ", path_, " is unreadable: ", error);
    if (exists(backupPath()) && loadBackup("the save file is unreadable")) return true;
    logWarning("save: going on with the save records in memory");
    return false;
  } catch (const std::exception& e) {
    logError("save: loading failed: ", e.what());
  } catch (...) {
    logError("save: loading failed");
  }
  return false;
}

bool SaveManager::loadBackup(std::string_view why) {
  const std::string backup = backupPath();
  std::string error = "the file cannot be read";
  if (const auto text = readFile(backup)) {
    std::string json;
    if (auto data = decodeFileText(*text, hashkey, &error, &json)) {
      P_Data = std::move(*data);
      json_ = std::move(json);
      logWarning("save: ", why, "; loaded the backup ", backup, " instead");
      return true;
    }
  }
  logError("save: the backup ", backup, " is unreadable too: ", error);
  return false;
}

bool SaveManager::SaveGame() {
  try {
    std::string error;
    std::string json;
    const auto fileText = encodeFileText(P_Data, hashkey, &error, &json);
    if (!fileText) {
      logError("save: cannot encipher the save: ", error);
      return false;
    }
    if (!replaceFile(*fileText, &json)) return false;
    json_ = std::move(json);
    return true;
  } catch (const std::exception& e) {
    logError("save: saving failed: ", e.what());
  } catch (...) {
    logError("save: saving failed");
  }
  return false;
}

bool SaveManager::replaceFile(const std::string& fileText, const std::string* json) {
  try {
    if (!protectCurrentFile(fileText)) {
      logError("save: not writing over ", path_, " since it could not be kept; the game goes on with its records in memory");
      return false;
    }
    if (!writeFileAtomic(path_, fileText)) {
      logError("save: could not write ", path_, "; the game goes on with its records in memory");
      return false;
    }
    std::string decoded;
    if (json) known_ = KnownFile{fileText, *json};
    else if (decodeFileText(fileText, hashkey, nullptr, &decoded)) known_ = KnownFile{fileText, std::move(decoded)};
    else known_.reset();
    return true;
  } catch (const std::exception& e) {
    logError("save: writing ", path_, " failed: ", e.what());
  } catch (...) {
    logError("save: writing ", path_, " failed");
  }
  return false;
}

bool SaveManager::protectCurrentFile(const std::string& replacement) {
  if (!exists(path_)) return true;
  const auto current = readFile(path_);
  // Rewriting the same text would only turn the backup into a copy of it.
  if (current && *current == replacement) return true;
  const bool readable = current && (isKnown(*current) || decodeFileText(*current, hashkey));
  if (!readable) return keepAside(current);

  // A hard link keeps the old file's contents as the backup for free: the new save
  // arrives under a new name and is renamed over the old one.
  const std::string backup = backupPath();
  const std::string linkName = backup + ".tmp";
  std::error_code ec;
  fs::remove(linkName, ec);
  fs::create_hard_link(path_, linkName, ec);
  if (!ec) fs::rename(linkName, backup, ec);
  if (ec) {
    fs::remove(linkName, ec);
    if (!writeFileAtomic(backup, *current)) logWarning("save: could not keep the backup ", backup);
  }
  return true;
}

bool SaveManager::keepAside(const std::optional<std::string>& contents) {
  if (contents && keptAside_ && *keptAside_ == *contents && exists(keptAsidePath_)) return true;
  const std::string stem = path_ + ".unreadable-" + localTimeStamp();
  std::string name = stem;
  for (int n = 2; exists(name); ++n) name = stem + "-" + std::to_string(n);
  bool kept = false;
  if (contents) {
    kept = writeFileAtomic(name, *contents);
  } else {
    // Not even readable: move it aside whole.
    std::error_code ec;
    fs::rename(path_, name, ec);
    kept = !ec;
  }
  if (!kept) {
    logError("save: could not keep the unreadable save file aside as ", name);
    return false;
  }
  logWarning("save: kept the unreadable save file as ", name);
  keptAside_ = contents;
  keptAsidePath_ = name;
  return true;
}

} // namespace duskrun
