// The save file under hostile conditions: damaged backups, empty documents, planted
// links, a second writer, leftovers of a crash, a folder where the file belongs.
#include "TempDataFolder.h"
#include "TextShape.h"

#include "engine/core/Log.h"
#include "engine/platform/FileIO.h"
#include "save/Encryption.h"
#include "save/SaveDocument.h"
#include "save/SaveLoadHandler.h"
#include "save/SaveManager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <tuple>

#include <sys/wait.h>
#include <unistd.h>

namespace duskrun {
namespace {

using testing::TempDataFolder;
namespace fs = std::filesystem;

std::string encipher(const std::string& json) { return Encryption::Encrypt(json, SaveManager::hashkey).value(); }

// A save with a readable backup, the way the game leaves one after a few operations.
void playABit(double highscore = 1234) {
  SaveManager manager;
  SaveLoadHandler handler(manager);
  handler.InitSaveHandler();
  handler.SaveHighScore(highscore);
  handler.SaveTotalCoin(77);
}

TEST(SaveFileGuards, AnUnreadableBackupIsKeptAsideBeforeAnythingReplacesIt) {
  TempDataFolder folder;
  playABit();
  folder.write(folder.savePath(), "damaged main file");
  folder.write(folder.backupPath(), "damaged backup");

  SaveManager manager;
  SaveLoadHandler handler(manager);
  LogCapture log;
  // The first write keeps the main file aside, the second moves the new main file
  // onto the backup: the old backup's bytes must be somewhere before that.
  handler.SaveHighScore(5);
  handler.SaveHighScore(6);
  const auto aside = folder.filesStartingWith("save.bin.bak.unreadable-");
  ASSERT_EQ(aside.size(), 1u) << log.text();
  EXPECT_TRUE(testing::hasShape(aside[0].filename().string(), "save.bin.bak.unreadable-99999999-999999")) << aside[0];
  EXPECT_EQ(folder.read(aside[0]), "damaged backup");
  EXPECT_TRUE(log.contains(aside[0].string())) << log.text();
  ASSERT_EQ(folder.unreadableCopies().size(), 1u);
  EXPECT_EQ(folder.read(folder.unreadableCopies()[0]), "damaged main file");
  EXPECT_EQ(folder.decode(folder.backupPath())->User->highscore, 5);
  EXPECT_EQ(folder.decode(folder.savePath())->User->highscore, 6);

  // A good backup is simply replaced, with nothing more kept aside.
  handler.SaveHighScore(7);
  EXPECT_EQ(folder.filesStartingWith("save.bin.bak.unreadable-").size(), 1u);
  EXPECT_EQ(folder.decode(folder.backupPath())->User->highscore, 6);
}

TEST(SaveFileGuards, ADocumentWithNoneOfTheSavesRecordsIsUnreadable) {
  for (const char* json : {"{}", R"({"Trophies":[1,2]})", R"({"User":null,"Play":null})"}) {
    SCOPED_TRACE(json);
    TempDataFolder folder;
    playABit(4321);
    const std::string goodBackup = folder.read(folder.backupPath());
    const std::string empty = encipher(json);
    folder.write(folder.savePath(), empty);

    SaveManager manager;
    SaveLoadHandler handler(manager);
    LogCapture log;
    EXPECT_EQ(handler.LoadUser().highscore, 4321) << log.text();
    EXPECT_TRUE(log.contains("loaded the backup")) << log.text();
    handler.SaveTotalCoin(99);
    EXPECT_EQ(folder.read(folder.backupPath()), goodBackup);
    ASSERT_EQ(folder.unreadableCopies().size(), 1u);
    EXPECT_EQ(folder.read(folder.unreadableCopies()[0]), empty);
    const auto saved = folder.decode(folder.savePath());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->User->highscore, 4321);
    EXPECT_EQ(saved->User->totalcoin, 99);
  }
}

TEST(SaveFileGuards, PlantedLinksAreReplacedNeverWrittenThrough) {
  TempDataFolder folder;
  playABit();
  const fs::path victim = folder.root() / "victim.txt";
  folder.write(victim, "precious");
  // A link where the store's temporary files go, and the save itself a link.
  for (const char* name : {"save.bin.tmp", "save.bin.bak.tmp"}) fs::create_symlink(victim, folder.saveDir() / name);

  SaveManager manager;
  SaveLoadHandler handler(manager);
  handler.SaveHighScore(10);
  EXPECT_EQ(folder.read(victim), "precious");
  EXPECT_EQ(folder.decode(folder.savePath())->User->highscore, 10);

  const fs::path elsewhere = folder.root() / "elsewhere.bin";
  fs::rename(folder.savePath(), elsewhere);
  fs::create_symlink(elsewhere, folder.savePath());
  const std::string linkedSave = folder.read(elsewhere);
  handler.SaveHighScore(11);
  EXPECT_EQ(folder.read(elsewhere), linkedSave) << "the link's target was written through";
  EXPECT_FALSE(fs::is_symlink(folder.savePath()));
  EXPECT_EQ(folder.decode(folder.savePath())->User->highscore, 11);
  // The backup is a copy of what the link showed, not another link to it.
  EXPECT_FALSE(fs::is_symlink(folder.backupPath()));
  EXPECT_EQ(folder.decode(folder.backupPath())->User->highscore, 10);
  EXPECT_EQ(folder.read(victim), "precious");
}

TEST(SaveFileGuards, TwoWritersAtOnceLoseNothing) {
  TempDataFolder folder;
  {
    SaveManager manager;
    SaveLoadHandler(manager).InitSaveHandler();
  }
  constexpr int upgrades = 120;
  // Each process buys upgrades for its own hero; a long name makes the two documents
  // differ in length, so a torn file cannot read as either.
  const auto buy = [&](std::uint8_t hero, const std::string& name) {
    LogCapture log;
    SaveManager manager;
    SaveLoadHandler handler(manager);
    for (int i = 0; i < upgrades; ++i) handler.SaveUpgrade(hero, name, 0, static_cast<float>(i), 0);
    return log.contains("error");
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(buy(0, std::string(3000, 'x')) ? 1 : 0);
  const bool parentFailed = buy(1, "short");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other writer logged an error";
  EXPECT_FALSE(parentFailed);

  const auto data = folder.decode(folder.savePath());
  ASSERT_TRUE(data) << "the save is torn";
  ASSERT_EQ(data->Characters.size(), 2u);
  for (const auto& hero : data->Characters) {
    ASSERT_TRUE(hero.mod);
    EXPECT_EQ(hero.mod->modHP.size(), static_cast<size_t>(upgrades)) << "hero " << int(hero.charid) << " lost upgrades";
  }
  EXPECT_TRUE(folder.filesStartingWith("save.bin.tmp").empty());
  EXPECT_TRUE(folder.filesStartingWith("save.bin.bak.tmp").empty());
}

TEST(SaveFileGuards, LeftoversOfAnInterruptedWriteAreClearedAtStartUp) {
  TempDataFolder folder;
  playABit();
  // What a writer killed mid-save, or stopped by a full disk, leaves behind.
  fs::create_hard_link(folder.savePath(), folder.saveDir() / "save.bin.bak.tmp");
  folder.write(folder.saveDir() / "save.bin.tmp", "half a sa");
  folder.write(folder.saveDir() / "save.bin.tmp-a1B2c3", "half a sa");
  folder.write(folder.saveDir() / "notes.tmp", "not the store's");

  SaveManager manager;
  EXPECT_TRUE(manager.LoadGame());
  EXPECT_TRUE(folder.filesStartingWith("save.bin.tmp").empty());
  EXPECT_TRUE(folder.filesStartingWith("save.bin.bak.tmp").empty());
  EXPECT_EQ(folder.read(folder.saveDir() / "notes.tmp"), "not the store's");
  EXPECT_EQ(manager.P_Data.User->highscore, 1234);
}

TEST(SaveFileGuards, AFolderWhereTheSaveBelongsIsNamedAndNothingEmptyIsKept) {
  TempDataFolder folder;
  playABit(555);
  fs::remove(folder.savePath());
  fs::create_directories(folder.savePath() / "inside");
  folder.write(folder.savePath() / "inside" / "note.txt", "someone's files");

  for (int start = 0; start < 2; ++start) {
    LogCapture log;
    SaveManager manager;
    SaveLoadHandler handler(manager);
    handler.InitSaveHandler();
    EXPECT_EQ(handler.LoadUser().highscore, 555);
    if (start == 0) {
      EXPECT_TRUE(log.contains("is a folder")) << log.text();
      EXPECT_FALSE(log.contains("0 bytes")) << log.text();
    }
  }
  // The folder is moved aside whole, once; no empty copy stands in for it.
  const auto aside = folder.unreadableCopies();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(fs::is_directory(aside[0]));
  EXPECT_EQ(folder.read(aside[0] / "inside" / "note.txt"), "someone's files");
  EXPECT_EQ(folder.decode(folder.savePath())->User->highscore, 555);
}

// --- Interrupted writes -----------------------------------------------------------

// What a save's file calls can run into: the process dies at that call, or the call
// fails the way a full disk makes it fail.
enum class Interruption { Killed, DiskFull };

struct Start {
  const char* name;
  bool damagedBackup;
};

class InterruptedWrite : public ::testing::TestWithParam<std::tuple<Interruption, Start>> {
protected:
  // The folder as the test left it, byte for byte, for the next interruption point.
  void remember() {
    for (const auto& entry : fs::directory_iterator(folder.saveDir()))
      if (entry.path().filename() != SaveManager::lockFilename) files[entry.path()] = folder.read(entry.path());
  }
  void restore() {
    for (const auto& entry : fs::directory_iterator(folder.saveDir()))
      if (entry.path().filename() != SaveManager::lockFilename) fs::remove_all(entry.path());
    for (const auto& [path, text] : files) folder.write(path, text);
  }
  // The highscore a file holds, or -1 when it is not a save.
  double highscoreIn(const fs::path& path) const {
    const auto data = folder.decode(path);
    return data && data->User ? data->User->highscore : -1;
  }

  TempDataFolder folder;
  std::map<fs::path, std::string> files;
};

TEST_P(InterruptedWrite, LeavesTheOldSaveOrTheNewOneAndNothingElseAfterStartUp) {
  const auto [interruption, start] = GetParam();
  playABit(100);
  if (start.damagedBackup) folder.write(folder.backupPath(), "damaged backup");
  remember();
  bool reachedTheEnd = false;
  for (int point = 0; !reachedTheEnd && point < 100; ++point) {
    SCOPED_TRACE("interrupted at file call " + std::to_string(point));
    int calls = 0;
    const auto interruptAt = [&, point](FileCall, const fs::path&) -> int {
      if (calls++ != point) return 0;
      if (interruption == Interruption::Killed) _exit(0);
      return ENOSPC;
    };
    if (interruption == Interruption::Killed) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        setFileCallHook(interruptAt);
        SaveManager manager;
        SaveLoadHandler(manager).SaveHighScore(200);
        _exit(3);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      reachedTheEnd = WEXITSTATUS(status) == 3;
    } else {
      LogCapture log;
      setFileCallHook(interruptAt);
      {
        SaveManager manager;
        SaveLoadHandler(manager).SaveHighScore(200);
      }
      setFileCallHook({});
      reachedTheEnd = calls <= point;
      // A failed write cleans up after itself at once.
      for (const auto& entry : fs::directory_iterator(folder.saveDir()))
        EXPECT_FALSE(targetOfTemporaryName(entry.path().filename().string())) << entry.path();
    }
    const double saved = highscoreIn(folder.savePath());
    EXPECT_TRUE(saved == 100 || saved == 200) << saved;
    if (!start.damagedBackup || saved == 200) {
      EXPECT_EQ(highscoreIn(folder.backupPath()), 100);
    }
    // Whatever was damaged before is still somewhere.
    if (start.damagedBackup && folder.read(folder.backupPath()) != "damaged backup") {
      const auto aside = folder.filesStartingWith("save.bin.bak.unreadable-");
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(folder.read(aside[0]), "damaged backup");
    }

    // The next start reads one of the two and leaves no temporary file behind.
    SaveManager next;
    EXPECT_TRUE(next.LoadGame());
    EXPECT_TRUE(next.P_Data.User->highscore == 100 || next.P_Data.User->highscore == 200);
    for (const auto& entry : fs::directory_iterator(folder.saveDir()))
      EXPECT_FALSE(targetOfTemporaryName(entry.path().filename().string())) << entry.path();
    restore();
  }
  EXPECT_TRUE(reachedTheEnd) << "the save makes more file calls than the test tries";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterruptedWrite,
    ::testing::Combine(::testing::Values(Interruption::Killed, Interruption::DiskFull),
                       ::testing::Values(Start{"GoodBackup", false}, Start{"DamagedBackup", true})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) == Interruption::Killed ? "Killed" : "DiskFull") +
             std::get<1>(info.param).name;
    });

} // namespace
} // namespace duskrun
