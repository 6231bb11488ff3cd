/*
 * Checks where the save file is placed, how it is written and read, and how progress is recovered
 * when it is damaged. SaveManager keeps the tree in P_Data: LoadGame fills it from the file or
 * else the backup, and leaves it alone when neither reads. SaveGame writes the tree, turning a
 * readable earlier file into the backup and putting an unreadable one aside under a name of its
 * own. Loading a damaged file does not touch it, so the checks for kept copies come after the next
 * save. The table of damages drives the DamagedFile tests through three situations: no backup, a
 * good backup and an unreadable one.
 */
#include "FullTree.h"
#include "TempDataFolder.h"
#include "TextShape.h"

#include "engine/core/Log.h"
#include "save/Encryption.h"
#include "save/SaveDocument.h"
#include "save/SaveLoadHandler.h"
#include "save/SaveManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace duskrun {
namespace {

using testing::TempDataFolder;

// Wraps any text in the cipher the save uses, without checking that it is a valid tree. This lets
// tests put broken JSON inside a layer that deciphers properly.
std::string encipher(const std::string& json) { return Encryption::Encrypt(json, SaveManager::hashkey).value(); }

TEST(SaveManager, PasswordIsTheBuildSetting) {
  // Printable ASCII, as other readers of the file type it in; that the files use
  // exactly the configured value is checked from outside, with the command line.
  const std::string password = SaveManager::hashkey;
  EXPECT_FALSE(password.empty());
  // Where char is signed, bytes from 0x80 up are negative and fail the first half; where it is
  // unsigned, they fail the second.
  for (const char c : password) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << int(c);
}

TEST(SaveManager, PlacesTheFileInTheDataFolder) {
  // Must come before the manager, which is given no path and has to find this folder by itself.
  TempDataFolder folder;
  const SaveManager manager;
  EXPECT_EQ(manager.dir(), folder.saveDir().string());
  EXPECT_EQ(manager.path(), folder.savePath().string());
}

TEST(SaveManager, MissingFolderIsCreatedAndTheTreeWritten) {
  TempDataFolder folder;
  SaveManager manager;
  manager.P_Data.StageUnlock = {0, 1};
  // With neither a save nor a backup there is nothing to read, so the tree in memory is written
  // out and the call counts as a success.
  EXPECT_TRUE(manager.LoadGame());
  const auto onDisk = folder.decode(folder.savePath());
  ASSERT_TRUE(onDisk);
  EXPECT_EQ(onDisk->StageUnlock, (std::vector<std::uint8_t>{0, 1}));
  // The file holds the absent records as their constructors make them.
  EXPECT_EQ(onDisk->Play, mPlay{});
  EXPECT_EQ(manager.json(), SaveDocument::toJson(manager.P_Data));
}

TEST(SaveManager, MissingFileInAnExistingFolderIsWritten) {
  TempDataFolder folder;
  std::filesystem::create_directories(folder.saveDir());
  SaveManager manager;
  // A list that differs from the first save's {0}, so finding it in the file shows that the tree
  // in memory was written.
  manager.P_Data.StageUnlock = {3};
  EXPECT_TRUE(manager.LoadGame());
  EXPECT_EQ(folder.decode(folder.savePath())->StageUnlock, std::vector<std::uint8_t>{3});
}

TEST(SaveManager, FileIsOneLineOfBase64ThatReadsBackEveryNumberUnchanged) {
  TempDataFolder folder;
  SaveManager writer;
  writer.P_Data = testing::fullTree();
  ASSERT_TRUE(writer.SaveGame());
  const std::string text = folder.read(folder.savePath());
  EXPECT_TRUE(testing::isOneLineOfBase64(text)) << text;

  // A second manager starts with an empty tree, so what it holds after loading can only have come
  // from the file.
  SaveManager reader;
  ASSERT_TRUE(reader.LoadGame());
  EXPECT_EQ(reader.P_Data, testing::fullTree());
  EXPECT_EQ(reader.json(), SaveDocument::toJson(testing::fullTree()));
  // No temporary file is left beside the save.
  EXPECT_TRUE(folder.filesStartingWith("save.bin.tmp").empty());
  EXPECT_TRUE(folder.filesStartingWith("save.bin.bak.tmp").empty());
}

TEST(SaveManager, EachWriteKeepsThePreviousFileAsTheBackup) {
  TempDataFolder folder;
  SaveManager manager;
  manager.P_Data.StageUnlock = {0};
  ASSERT_TRUE(manager.SaveGame());
  // The first write had no earlier file to keep.
  EXPECT_FALSE(std::filesystem::exists(folder.backupPath()));
  // The raw text is kept, so that the backup can be compared character by character with the file
  // it replaces.
  const std::string first = folder.read(folder.savePath());
  manager.P_Data.StageUnlock = {0, 1};
  ASSERT_TRUE(manager.SaveGame());
  EXPECT_EQ(folder.read(folder.backupPath()), first);
  const std::string second = folder.read(folder.savePath());
  // Writing the same tree again leaves the backup one step behind, not a copy.
  ASSERT_TRUE(manager.SaveGame());
  EXPECT_EQ(folder.read(folder.backupPath()), first);
  EXPECT_EQ(folder.read(folder.savePath()), second);
}

TEST(SaveManager, SameManagerSeesTheFileChangedBehindItsBack) {
  TempDataFolder folder;
  SaveManager manager;
  manager.P_Data.StageUnlock = {0};
  ASSERT_TRUE(manager.SaveGame());
  ASSERT_TRUE(manager.LoadGame());

  // Another writer's good file is read as it now stands.
  Data other;
  other.StageUnlock = {0, 1, 2};
  folder.writeTree(folder.savePath(), other);
  ASSERT_TRUE(manager.LoadGame());
  EXPECT_EQ(manager.P_Data.StageUnlock, (std::vector<std::uint8_t>{0, 1, 2}));
  EXPECT_EQ(manager.json(), SaveDocument::toJson(other));

  // One flipped character of a file this manager wrote is damage, not the old file.
  manager.P_Data.StageUnlock.push_back(3);
  ASSERT_TRUE(manager.SaveGame());
  std::string text = folder.read(folder.savePath());
  // The replacement is a Base64 character too and differs from the old one in either case, so the
  // length and alphabet stay valid and only the content is wrong.
  text[text.size() / 2] = text[text.size() / 2] == 'A' ? 'B' : 'A';
  folder.write(folder.savePath(), text);
  LogCapture log;
  // Emptied so that the list checked below cannot be a leftover in memory.
  manager.P_Data = Data{};
  EXPECT_TRUE(manager.LoadGame());
  EXPECT_TRUE(log.contains("is unreadable")) << log.text();
  EXPECT_TRUE(log.contains("loaded the backup")) << log.text();
  EXPECT_EQ(manager.P_Data.StageUnlock, (std::vector<std::uint8_t>{0, 1, 2}));
  // Loading recovered the tree in memory; it is this write that puts the damaged text aside.
  ASSERT_TRUE(manager.SaveGame());
  ASSERT_EQ(folder.unreadableCopies().size(), 1u);
  EXPECT_EQ(folder.read(folder.unreadableCopies()[0]), text);
}

TEST(SaveManager, MissingFileWithAGoodBackupLoadsTheBackup) {
  TempDataFolder folder;
  SaveManager manager;
  // This manager merely supplies a tree for the backup; the loading is done by a fresh one that
  // knows nothing of it.
  manager.P_Data.StageUnlock = {0, 1, 2};
  folder.writeTree(folder.backupPath(), manager.P_Data);
  SaveManager fresh;
  LogCapture log;
  EXPECT_TRUE(fresh.LoadGame());
  EXPECT_EQ(fresh.P_Data.StageUnlock, (std::vector<std::uint8_t>{0, 1, 2}));
  EXPECT_TRUE(log.contains("loaded the backup")) << log.text();
}

TEST(SaveManager, WriteFailureIsLoggedAndTheTreeKept) {
  TempDataFolder folder;
  // A file where the save folder belongs: nothing can be written under it.
  folder.write(folder.saveDir(), "in the way");
  SaveManager manager;
  manager.P_Data.StageUnlock = {0, 4};
  LogCapture log;
  // Finding no save, LoadGame tries to write one, and that failure is what it reports.
  EXPECT_FALSE(manager.LoadGame());
  EXPECT_FALSE(manager.SaveGame());
  EXPECT_EQ(manager.P_Data.StageUnlock, (std::vector<std::uint8_t>{0, 4}));
  EXPECT_TRUE(log.contains("error")) << log.text();
  EXPECT_EQ(folder.read(folder.saveDir()), "in the way");

  // The operations built on top go on too.
  SaveLoadHandler handler(manager);
  // Start-up cannot store anything either, yet it must keep the unlocked stages and still hand out
  // a default user.
  handler.InitSaveHandler();
  EXPECT_EQ(handler.LoadStageUnlock(), (std::vector<std::uint8_t>{0, 4}));
  EXPECT_EQ(handler.LoadUser(), mUser{});
}

// --- Damaged files --------------------------------------------------------------

struct Damage {
  // Shown in failure messages and also turned into the test's name, so names must stay distinct
  // even after their spaces become underscores.
  const char* name;
  // Makes the damaged file text from a good one.
  std::function<std::string(const std::string& good)> make;
};

// GoogleTest finds this by argument type and uses it to print the parameter; without it, it would
// fall back to dumping the bytes of the struct.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

std::string cutTo(const std::string& text, size_t length) { return text.substr(0, std::min(length, text.size())); }

// Removes one whole block of 8 bytes and encodes the rest anew. The result is proper Base64 of a
// whole number of blocks, so neither the alphabet nor the length gives the cut away.
std::string dropLastCipherBlock(const std::string& good) {
  std::string cipher = Encryption::fromBase64(good).value();
  cipher.resize(cipher.size() - 8);
  return Encryption::toBase64(cipher);
}

// The cases fail at different layers: Base64 text, cipher length, password, JSON syntax, then
// types, ranges and encoding of values. Those built with encipher are sound on the outside, so
// just the inner checks can refuse them. The editing cases index into the good text and need it to
// be longer than a few characters.
const Damage damages[] = {
    {"empty file", [](const std::string&) { return std::string(); }},
    {"cut to 1 character", [](const std::string& g) { return cutTo(g, 1); }},
    {"cut to 12 characters", [](const std::string& g) { return cutTo(g, 12); }},
    {"cut in half", [](const std::string& g) { return cutTo(g, g.size() / 2); }},
    {"cut by 1 character", [](const std::string& g) { return cutTo(g, g.size() - 1); }},
    {"cut by 4 characters", [](const std::string& g) { return cutTo(g, g.size() - 4); }},
    {"cut at a cipher block", dropLastCipherBlock},
    {"character outside Base64", [](std::string g) { g[g.size() / 2] = '*'; return g; }},
    {"padding in the middle", [](std::string g) { g[8] = '='; return g; }},
    {"wrong length", [](const std::string&) { return Encryption::toBase64("twelve bytes"); }},
    {"wrong password",
     [](const std::string& g) {
       // The same JSON under another password: the content is right, and the password is the one
       // thing wrong.
       const auto json = Encryption::Decrypt(g, SaveManager::hashkey).value();
       return Encryption::Encrypt(json, "not-the-password").value();
     }},
    {"bit flipped in the last block",
     [](const std::string& g) {
       std::string cipher = Encryption::fromBase64(g).value();
       // Changes the lowest bit of the last byte, leaving the length and the Base64 form intact.
       cipher.back() = static_cast<char>(cipher.back() ^ 0x01);
       return Encryption::toBase64(cipher);
     }},
    {"malformed JSON", [](const std::string&) { return encipher(R"({"User":{"highscore":5,)"); }},
    {"JSON that is not an object", [](const std::string&) { return encipher("[1,2,3]"); }},
    {"wrong type", [](const std::string&) { return encipher(R"({"Setting":{"music":"loud"}})"); }},
    {"value out of range", [](const std::string&) { return encipher(R"({"StageUnlock":[0,256]})"); }},
    {"text not UTF-8", [](const std::string&) { return encipher("{\"Characters\":[{\"charname\":\"\xc3\"}]}"); }},
    {"binary garbage", [](const std::string&) { return std::string("\x00\x01\xfe\xff garbage", 12); }},
};

class DamagedFile : public ::testing::TestWithParam<Damage> {
protected:
  // Builds up progress the way the game does, so the file has a backup.
  void playABit() {
    SaveManager manager;
    SaveLoadHandler handler(manager);
    // Three steps, each saving: start-up, high score 1234, coins 77. The file then holds both
    // values, while the backup is one step behind with 1234 and 0 coins. The tests below rely on
    // this order.
    handler.InitSaveHandler();
    handler.SaveHighScore(1234);
    handler.SaveTotalCoin(77);
  }

  TempDataFolder folder;
};

TEST_P(DamagedFile, WithoutBackupStartsFreshAndKeepsTheDamagedFileAside) {
  std::filesystem::create_directories(folder.saveDir());
  // Made straight from a tree rather than by playing, so that no backup comes into being.
  const std::string damaged = GetParam().make(encipher(SaveDocument::toJson(testing::fullTree())));
  // Guards the table itself: a case that still decoded would make the rest of this test
  // meaningless.
  ASSERT_FALSE(SaveManager::decodeFileText(damaged, SaveManager::hashkey));
  folder.write(folder.savePath(), damaged);

  LogCapture log;
  SaveManager manager;
  EXPECT_FALSE(manager.LoadGame());
  // Reading alone writes nothing.
  EXPECT_EQ(folder.read(folder.savePath()), damaged);
  EXPECT_TRUE(folder.unreadableCopies().empty());

  SaveLoadHandler handler(manager);
  // Start-up is the first to write here, so now the damaged text is moved aside and a first save
  // takes its place.
  handler.InitSaveHandler();
  const auto copies = folder.unreadableCopies();
  // Must stop on failure, as copies[0] is used from here on.
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(folder.read(copies[0]), damaged);
  EXPECT_TRUE(testing::hasShape(copies[0].filename().string(), "save.bin.unreadable-99999999-999999"))
      << copies[0];
  EXPECT_TRUE(log.contains("is unreadable")) << log.text();
  EXPECT_TRUE(log.contains(copies[0].string())) << log.text();

  const auto fresh = folder.decode(folder.savePath());
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->Characters.size(), 2u);
  EXPECT_EQ(fresh->StageUnlock, std::vector<std::uint8_t>{0});
  EXPECT_EQ(fresh->User, mUser{});
  // An unreadable file never becomes the backup.
  if (std::filesystem::exists(folder.backupPath())) {
    // Whether a backup exists depends on how many times start-up writes; if there is one, it has
    // to decode.
    EXPECT_TRUE(folder.decode(folder.backupPath()));
  }
}

TEST_P(DamagedFile, WithABackupGoesOnFromTheBackup) {
  playABit();
  const auto backup = folder.decode(folder.backupPath());
  ASSERT_TRUE(backup);
  ASSERT_EQ(backup->User->highscore, 1234);
  // Not 77: the coins were saved last, so they are in the file but not in the backup. This tells
  // the two sources apart below.
  ASSERT_EQ(backup->User->totalcoin, 0);
  const std::string backupText = folder.read(folder.backupPath());
  const std::string damaged = GetParam().make(folder.read(folder.savePath()));
  folder.write(folder.savePath(), damaged);

  LogCapture log;
  SaveManager manager;
  SaveLoadHandler handler(manager);
  // A plain read recovers from the backup in memory and leaves the files as they are.
  const mUser user = handler.LoadUser();
  EXPECT_EQ(user.highscore, 1234);
  EXPECT_EQ(user.totalcoin, 0);
  EXPECT_TRUE(log.contains("loaded the backup")) << log.text();
  EXPECT_TRUE(folder.unreadableCopies().empty());

  // The first write after the recovery. It must put the damaged file aside instead of moving it to
  // the backup, which would destroy the last good copy.
  handler.SaveTotalCoin(88);
  const auto copies = folder.unreadableCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(folder.read(copies[0]), damaged);
  EXPECT_TRUE(log.contains(copies[0].string())) << log.text();
  // The backup stays the last good file; the new save is the backup's tree plus the change.
  EXPECT_EQ(folder.read(folder.backupPath()), backupText);
  Data expected = *backup;
  expected.User->totalcoin = 88;
  EXPECT_EQ(folder.decode(folder.savePath()), expected);

  // From here on the file reads again; nothing more is kept aside.
  handler.SaveHighScore(2000);
  EXPECT_EQ(folder.unreadableCopies().size(), 1u);
  EXPECT_EQ(folder.decode(folder.backupPath())->User->totalcoin, 88);
}

TEST_P(DamagedFile, WithAnUnreadableBackupTooKeepsTheTreeInMemory) {
  playABit();
  const std::string damaged = GetParam().make(folder.read(folder.savePath()));
  folder.write(folder.savePath(), damaged);
  // Replaces the good backup that playABit left, so neither file can be read.
  folder.write(folder.backupPath(), "not a save");

  SaveManager manager;
  // This list is in neither file, so finding it after the load shows that the failed load left
  // memory alone.
  manager.P_Data.StageUnlock = {0, 1, 2, 3};
  LogCapture log;
  EXPECT_FALSE(manager.LoadGame());
  EXPECT_EQ(manager.P_Data.StageUnlock, (std::vector<std::uint8_t>{0, 1, 2, 3}));
  EXPECT_TRUE(log.contains("unreadable too")) << log.text();
  ASSERT_TRUE(manager.SaveGame());
  ASSERT_EQ(folder.unreadableCopies().size(), 1u);
  EXPECT_EQ(folder.read(folder.unreadableCopies()[0]), damaged);
  // The damaged save did not take the backup's place, and the bad backup was not cleared away.
  EXPECT_EQ(folder.read(folder.backupPath()), "not a save");
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFile, ::testing::ValuesIn(damages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                           // GoogleTest allows only letters, digits and underscores here, so "cut
                           // in half" becomes "cut_in_half".
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST(SaveManager, EveryDamagedFileIsKeptUnderItsOwnName) {
  TempDataFolder folder;
  std::filesystem::create_directories(folder.saveDir());
  folder.write(folder.savePath(), "damaged");
  SaveManager manager;
  // The result does not matter here; the load is there so that the save after it meets a file
  // already found unreadable.
  manager.LoadGame();
  ASSERT_TRUE(manager.SaveGame());
  folder.write(folder.savePath(), "damaged again");
  manager.LoadGame();
  ASSERT_TRUE(manager.SaveGame());
  // Most likely both within the same second: the second name gets a number.
  const auto copies = folder.unreadableCopies();
  // The checks by index also rely on the earlier copy being listed first.
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(folder.read(copies[0]), "damaged");
  EXPECT_EQ(folder.read(copies[1]), "damaged again");
}

TEST(SaveManager, MembersMissingOrUnknownAreNotDamage) {
  TempDataFolder folder;
  std::filesystem::create_directories(folder.saveDir());
  // Here "rank" and "Trophies" are unknown to the tree, while Setting and Characters are missing.
  // Neither kind of difference may send the file to the unreadable copies.
  folder.write(folder.savePath(), encipher(R"({"User":{"highscore":42,"rank":"gold"},"Trophies":[1,2]})"));
  SaveManager manager;
  LogCapture log;
  ASSERT_TRUE(manager.LoadGame());
  EXPECT_EQ(manager.P_Data.User->highscore, 42);
  EXPECT_FALSE(manager.P_Data.Setting);
  EXPECT_TRUE(manager.P_Data.Characters.empty());
  ASSERT_TRUE(manager.SaveGame());
  EXPECT_TRUE(folder.unreadableCopies().empty());
  EXPECT_EQ(log.text().find("error"), std::string::npos) << log.text();
  // Unknown members are passed over on loading and not carried along, so the next save no longer
  // has them.
  EXPECT_EQ(Encryption::Decrypt(folder.read(folder.savePath()), SaveManager::hashkey)->find("rank"), std::string::npos);
}

} // namespace
} // namespace duskrun
