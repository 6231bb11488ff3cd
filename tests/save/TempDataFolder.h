#pragma once
// A data folder of its own for one test, pointed to through DataFolder and removed
// afterwards, with helpers to look at the save inside it.
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileIO.h"
#include "save/SaveManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace duskrun::testing {

namespace fs = std::filesystem;

class TempDataFolder {
public:
  TempDataFolder() {
    std::string pattern = (fs::temp_directory_path() / "duskrun-save-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
    root_ = pattern;
    DataFolder::set(root_);
  }
  ~TempDataFolder() {
    DataFolder::set({});
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;

  fs::path root() const { return root_; }
  fs::path saveDir() const { return root_ / "IDoc@12"; }
  fs::path savePath() const { return saveDir() / "save.bin"; }
  fs::path backupPath() const { return saveDir() / "save.bin.bak"; }

  std::string read(const fs::path& path) const { return readFile(path).value_or("<missing>"); }

  void write(const fs::path& path, const std::string& text) const {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(writeFileAtomic(path, text));
  }

  // The tree a file holds, or nothing when it does not read.
  std::optional<Data> decode(const fs::path& path) const {
    const auto text = readFile(path);
    if (!text) return std::nullopt;
    return SaveManager::decodeFileText(*text, SaveManager::hashkey);
  }

  void writeTree(const fs::path& path, const Data& data) const {
    const auto text = SaveManager::encodeFileText(data, SaveManager::hashkey);
    ASSERT_TRUE(text);
    write(path, *text);
  }

  // Every file in the save folder whose name starts with prefix, sorted.
  std::vector<fs::path> filesStartingWith(const std::string& prefix) const {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(saveDir(), ec))
      if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
  }
  std::vector<fs::path> unreadableCopies() const { return filesStartingWith("save.bin.unreadable-"); }

private:
  fs::path root_;
};

} // namespace duskrun::testing
