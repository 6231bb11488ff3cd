/*
 * Keeps the save tree on disk as one enciphered file plus a backup, with a lock file that orders
 * the writers. SaveGame encodes P_Data, and replaceFile then secures the current file, as the
 * backup if it can be decoded or under another name if not, before it puts the new text in its
 * place. LoadGame goes the other way and turns to the backup when the main file is missing or
 * unreadable, leaving P_Data alone until something decodes. Texts already known to decode are
 * remembered, so that unchanged files need no second deciphering.
 */
#include "save/SaveManager.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileIO.h"
#include "save/Encryption.h"
#include "save/SaveDocument.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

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

// Looks at the link itself, so a link whose target is gone still counts as existing and is not
// taken for a missing file.
bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

bool isLink(const std::string& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec));
}

// Saves take milliseconds; a writer holding the folder longer than this is stuck, and
// waiting for it would freeze the game.
constexpr auto kLockPatience = std::chrono::seconds(3);

} // namespace

SaveManager::SaveManager() {
  try {
    dir_ = (DataFolder::path() / folder).string();
  } catch (const std::exception& e) {
    logError("save: cannot find the data folder: ", e.what());
    // A relative folder, so the save then lands under the working directory.
    dir_ = folder;
  }
  path_ = dir_ + "/" + filename;
}

SaveManager::~SaveManager() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

SaveManager::FolderLock::~FolderLock() {
  if (manager_) manager_->unlockFolder();
}

SaveManager::FolderLock SaveManager::lockFolder() {
  // Only the outermost call takes the lock. flock treats a second open of the file as a rival even
  // within one process, so a nested call would otherwise wait out its patience. The count rises
  // even if locking fails, to match the countdown in unlockFolder.
  if (lockDepth_++ > 0) return FolderLock(this);
  std::error_code ec;
  fs::create_directories(dir_, ec);
  const std::string lockPath = dir_ + "/" + lockFilename;
  // O_NOFOLLOW makes the open fail if the name is a symbolic link, and O_CLOEXEC keeps programs
  // started by the game from holding on to the lock.
  lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lockFd_ < 0) {
    // Without a folder nothing can be written anyway, and that failure is reported
    // where it happens.
    if (fs::is_directory(dir_, ec)) logWarning("save: cannot open the lock ", lockPath, ": ", std::strerror(errno),
                                               "; going on without it");
    return FolderLock(this);
  }
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  // Tries every 2 ms for about 3 seconds; an error other than a held lock or an interrupted call
  // ends the wait at once.
  while (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
      logWarning("save: another writer holds ", lockPath, "; going on without the lock");
      ::close(lockFd_);
      // Keeps unlockFolder and the destructor from closing the descriptor again.
      lockFd_ = -1;
      return FolderLock(this);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!leftoversRemoved_) removeLeftovers();
  return FolderLock(this);
}

void SaveManager::unlockFolder() {
  if (--lockDepth_ > 0 || lockFd_ < 0) return;
  ::flock(lockFd_, LOCK_UN);
  ::close(lockFd_);
  lockFd_ = -1;
}

// Temporary files of this store exist only while their writer holds the lock; any
// found with the lock in hand were left by a writer that was killed or ran out of disk.
void SaveManager::removeLeftovers() {
  // Set before the scan, so a scan that fails is not repeated at the next lock.
  leftoversRemoved_ = true;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir_, ec)) {
    const std::string name = entry.path().filename().string();
    const auto target = targetOfTemporaryName(name);
    if (!target || !target->starts_with(filename)) continue;
    if (removeFile(entry.path())) logWarning("save: removed ", entry.path().string(), ", left by an interrupted write");
  }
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
  // Moved only after parsing, which reads the same text; on failure the caller's json stays
  // untouched.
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
    // Must be asked before lockFolder, which creates the folder.
    const bool firstStart = !fs::is_directory(dir_, ec);
    const FolderLock lock = lockFolder();
    if (firstStart) {
      if (!fs::is_directory(dir_, ec)) {
        logError("save: cannot create the save folder ", dir_);
        return false;
      }
      return SaveGame();
    }
    if (!exists(path_)) {
      if (exists(backupPath()) && loadBackup("the save file is missing")) return true;
      return SaveGame();
    }
    std::string error;
    if (auto text = readFile(path_, &error)) {
      std::string json;
      std::optional<Data> data;
      // For a text already known, parsing the remembered JSON gives a fresh tree without
      // deciphering.
      if (isKnown(*text)) {
        json = known_->json;
        data = SaveDocument::fromJson(json, &error);
      } else {
        data = decodeFileText(*text, hashkey, &error, &json);
      }
      if (data) {
        P_Data = std::move(*data);
        // Copied first because the next line moves json away.
        json_ = json;
        known_ = KnownFile{std::move(*text), std::move(json)};
        return true;
      }
    }
    // Reached when reading or decoding failed. The bad file stays in place for now; the next save
    // has protectCurrentFile keep it aside.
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
  std::string error;
  if (const auto text = readFile(backup, &error)) {
    std::string json;
    if (auto data = decodeFileText(*text, hashkey, &error, &json)) {
      P_Data = std::move(*data);
      json_ = std::move(json);
      // Lets protectBackup recognise this text without deciphering it again.
      knownBackup_ = *text;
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
    // A failed write leaves json_ as it was, since it is updated only below.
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
    const FolderLock lock = lockFolder();
    if (!protectCurrentFile(fileText)) {
      logError("save: not writing over ", path_, " since it could not be kept; the game goes on with its records in memory");
      return false;
    }
    if (!writeFileAtomic(path_, fileText)) {
      logError("save: could not write ", path_, "; the game goes on with its records in memory");
      return false;
    }
    // known_ must hold only text that decodes, since protectCurrentFile takes a known text as
    // readable. Without json from the caller, the new text is deciphered to find out.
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

// True means path_ may be written: it is absent, already holds the same text, was kept aside, or
// decodes. A backup that could not be renewed only logs a warning and does not stop the save.
bool SaveManager::protectCurrentFile(const std::string& replacement) {
  if (!exists(path_)) return true;
  std::string why;
  const auto current = readFile(path_, &why);
  if (!current) return keepAside(path_, std::nullopt, why);
  // Rewriting the same text would only turn the backup into a copy of it.
  if (*current == replacement) return true;
  const bool readable = isKnown(*current) || decodeFileText(*current, hashkey);
  // An unreadable file does not become the backup, so an earlier good backup survives it.
  if (!readable) return keepAside(path_, current, "the unreadable save file");
  // The current file becomes the backup; the old backup goes only once it is known to
  // be a save or has been kept aside.
  if (!protectBackup()) return false;
  rotateBackup(*current);
  return true;
}

bool SaveManager::protectBackup() {
  const std::string backup = backupPath();
  if (!exists(backup)) return true;
  std::string why;
  const auto text = readFile(backup, &why);
  if (!text) return keepAside(backup, std::nullopt, why);
  if ((knownBackup_ && *knownBackup_ == *text) || decodeFileText(*text, hashkey)) return true;
  return keepAside(backup, text, "the unreadable backup");
}

void SaveManager::rotateBackup(const std::string& current) {
  const std::string backup = backupPath();
  // A hard link keeps the old file's contents as the backup for free: the new save
  // arrives under a new name and is renamed over the old one. A save that is a link
  // would only give a link to whatever it points to, so it is copied instead.
  bool linked = false;
  if (!isLink(path_)) {
    // The link gets a name of its own and is then renamed over the backup, so the old backup stays
    // until the new one is ready. If either step fails, the contents are copied instead.
    if (const auto link = linkBeside(path_, backup)) {
      linked = renameFile(*link, backup);
      if (!linked) removeFile(*link);
    }
  }
  // protectCurrentFile has already found current decodable, so it can be remembered without
  // another check.
  if (linked || writeFileAtomic(backup, current)) knownBackup_ = current;
  else logWarning("save: could not keep the backup ", backup);
}

bool SaveManager::keepAside(const std::string& file, const std::optional<std::string>& contents,
                            const std::string& what) {
  // Repeated attempts with the same bad contents, as when the write that follows keeps failing,
  // make one copy as long as that copy still exists.
  if (const auto it = keptAside_.find(file);
      contents && it != keptAside_.end() && it->second.contents == *contents && exists(it->second.path))
    return true;
  const std::string stem = file + ".unreadable-" + localTimeStamp();
  std::string name = stem;
  // The stamp counts whole seconds, so a second file within the same second gets -2 and a third
  // -3.
  for (int n = 2; exists(name); ++n) name = stem + "-" + std::to_string(n);
  if (contents) {
    // Only a copy is made: the original stays until the caller overwrites it.
    if (!writeFileAtomic(name, *contents)) {
      logError("save: could not keep ", what, " aside as ", name);
      return false;
    }
    logWarning("save: kept ", what, " as ", name);
    keptAside_[file] = KeptAside{*contents, name};
    return true;
  }
  // Nothing in it can be read (a folder where the file belongs): moved aside whole.
  std::string error;
  // After the move nothing is left at the old name, so the caller's write can create a new file
  // there.
  if (!renameFile(file, name, &error)) {
    logError("save: could not move ", file, " aside as ", name, " (", what, "): ", error);
    return false;
  }
  logWarning("save: moved ", file, " aside as ", name, ": ", what);
  return true;
}

} // namespace duskrun
