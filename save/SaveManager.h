#pragma once
// Reads and writes the one save file. No tree is kept between operations: each one
// reads the file afresh, so the file is the single source of truth. (Only the plain
// text of the bytes last read or written is remembered, to skip deciphering the very
// same bytes again.)
//
// Beyond the plain read and write, the file is guarded so that no progress is lost:
// - writes replace the file atomically, through temporary files of their own, and
//   never write through a link planted in the folder;
// - the file being replaced is kept as save.bin.bak when it was readable;
// - a file that cannot be read (the save or its backup) is copied aside as
//   <name>.unreadable-<time> before anything is written over it; what is not a file
//   at all (a folder) is moved aside whole;
// - a document that reads as JSON but holds none of the save's records is unreadable;
// - when the file cannot be read (or is gone) and the backup can, the backup is loaded;
// - each operation holds an advisory lock on the save folder, so a second writer (the
//   save tool, another window) waits for it instead of tearing the file or losing an
//   update; temporaries a killed writer left behind are removed once the lock is held.
#include "save/Data.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace duskrun {

class SaveManager {
public:
  static constexpr const char* folder = "IDoc@12";
  static constexpr const char* filename = "save.bin";
  // The cipher password, a build setting: files open only with the value they were
  // written with.
  static const char* const hashkey;

  // Places the file in the data folder in use (DataFolder).
  SaveManager();
  ~SaveManager();
  SaveManager(const SaveManager&) = delete;
  SaveManager& operator=(const SaveManager&) = delete;

  // Holds the save folder's lock while it lives; locks taken inside it (every
  // operation takes one) nest. A read-modify-write holds one across both halves.
  class FolderLock {
  public:
    FolderLock(FolderLock&& other) noexcept : manager_(other.manager_) { other.manager_ = nullptr; }
    FolderLock& operator=(FolderLock&&) = delete;
    ~FolderLock();

  private:
    friend class SaveManager;
    explicit FolderLock(SaveManager* manager) : manager_(manager) {}
    SaveManager* manager_;
  };
  [[nodiscard]] FolderLock lockFolder();
  static constexpr const char* lockFilename = "save.lock";

  const std::string& dir() const { return dir_; }
  const std::string& path() const { return path_; }
  std::string backupPath() const { return path_ + ".bak"; }

  // The tree last read or about to be written.
  Data P_Data;
  // The JSON text last read or written, for inspection.
  const std::string& json() const { return json_; }

  // Fills P_Data from the file; writes P_Data when there is no file yet. When the file
  // cannot be read, P_Data becomes the backup's tree if that reads, else stays as it
  // was. Logs every failure; never throws. True when P_Data now matches a file.
  bool LoadGame();
  // Writes P_Data over the file. Logs every failure; never throws. True when the
  // file now holds P_Data.
  bool SaveGame();

  // Replaces the file with already enciphered text, with the same guards as SaveGame.
  bool replaceFile(const std::string& fileText) { return replaceFile(fileText, nullptr); }

  // The tree a save file's text holds under a password, or nothing (and why).
  static std::optional<Data> decodeFileText(std::string_view fileText, std::string_view password,
                                            std::string* error = nullptr, std::string* json = nullptr);
  // The file text for a tree under a password; nothing only when the cipher fails.
  static std::optional<std::string> encodeFileText(const Data& data, std::string_view password,
                                                   std::string* error = nullptr, std::string* json = nullptr);

private:
  // json: the plain text of fileText when the caller has it, so it need not be
  // deciphered again to know the file is good.
  bool replaceFile(const std::string& fileText, const std::string* json);
  bool loadBackup(std::string_view why);
  bool protectCurrentFile(const std::string& replacement);
  bool protectBackup();
  void rotateBackup(const std::string& current);
  // Keeps an unreadable file as <file>.unreadable-<time>: a copy of its contents, or
  // the thing itself moved aside when it has none that can be read (a folder).
  bool keepAside(const std::string& file, const std::optional<std::string>& contents, const std::string& what);
  bool isKnown(const std::string& fileText) const { return known_ && known_->text == fileText; }
  void unlockFolder();
  void removeLeftovers();

  std::string dir_;
  std::string path_;
  std::string json_;
  // The main file's text as last read or written, with its plain text. Deciphering
  // is the slow part of an operation, and the file is nearly always found as this
  // store left it; text that differs in any byte is deciphered afresh.
  struct KnownFile {
    std::string text;
    std::string json;
  };
  std::optional<KnownFile> known_;
  // The backup's text as this store last wrote it: known good without deciphering.
  std::optional<std::string> knownBackup_;
  // The unreadable text last kept aside per file, so repeated failed writes keep it once.
  struct KeptAside {
    std::string contents;
    std::string path;
  };
  std::map<std::string, KeptAside> keptAside_;
  int lockDepth_ = 0;
  int lockFd_ = -1;
  bool leftoversRemoved_ = false;
};

} // namespace duskrun
