/*
 * Runs the handler's operations against a real save file in a temporary folder and checks what
 * ends up in that file. Tests let InitSaveHandler complete the tree first, then change one part of
 * it through a Save, Upgrade or Clear call. Results are read back in two ways: through the
 * handler's own Load calls, and by decoding the file apart from the fixture's manager. Comparing
 * both shows whether a change was really stored or is just held in memory. Several tests also
 * compare the whole tree, so that a change to a neighbouring record is noticed.
 */
#include "FullTree.h"
#include "TempDataFolder.h"
#include "TextShape.h"

#include "engine/core/Log.h"
#include "save/SaveLoadHandler.h"

#include <gtest/gtest.h>


namespace duskrun {
namespace {

using testing::TempDataFolder;

class SaveLoadHandlerTest : public ::testing::Test {
protected:
  // Decodes the file without the fixture's manager, so a test sees what was stored and not what is
  // in memory. An unreadable file records a failure and yields an empty tree, which lets the test
  // run on to its own checks.
  Data onDisk() const {
    auto data = folder.decode(folder.savePath());
    EXPECT_TRUE(data) << "the save does not read";
    return data.value_or(Data{});
  }

  // Declared first because members are built in order and destroyed in reverse: the folder must be
  // in place before the manager looks for its path, and must outlive both objects below.
  TempDataFolder folder;
  SaveManager manager;
  SaveLoadHandler handler{manager};
};

TEST_F(SaveLoadHandlerTest, FirstStartWritesTheCompleteFirstSave) {
  handler.InitSaveHandler();
  const Data data = onDisk();
  // ASSERT rather than EXPECT, since the loop below indexes both entries.
  ASSERT_EQ(data.Characters.size(), 2u);
  for (std::uint8_t id = 0; id < 2; ++id) {
    EXPECT_EQ(data.Characters[id].charid, id);
    EXPECT_EQ(data.Characters[id].charname, "");
    EXPECT_EQ(data.Characters[id].mod, ModData{});
  }
  ASSERT_TRUE(data.Setting);
  // Exact comparison of floats is intended: the value must survive the trip through the file's
  // text unrounded.
  EXPECT_EQ(data.Setting->music, 0.4f);
  EXPECT_EQ(data.Setting->sound, 0.6f);
  EXPECT_EQ(data.Setting->controltype, 0);
  EXPECT_EQ(data.Setting->language, 0);
  EXPECT_EQ(data.StageUnlock, std::vector<std::uint8_t>{0});
  // Comparing the optional with a plain record also fails when the optional is empty, so this
  // checks that the record is present as well.
  EXPECT_EQ(data.User, mUser{});
  // No continue slot is offered.
  EXPECT_EQ(data.Play, mPlay{});
  EXPECT_EQ(handler.LoadGamePlay().stageid, -1);
}

TEST_F(SaveLoadHandlerTest, StartUpAgainKeepsWhatIsThere) {
  handler.InitSaveHandler();
  handler.SaveSetting(0.1f, 0.2f, 1, 1);
  // Finishing stage 0 unlocks stage 0 + 1, so the list grows from {0} to {0, 1}. A second start-up
  // that reset the list would bring back {0}.
  handler.SaveUnlockStage(0, ModalResult{});
  handler.InitSaveHandler();
  const Data data = onDisk();
  EXPECT_EQ(data.Characters.size(), 2u);
  EXPECT_EQ(data.Setting, (mSetting{0.1f, 0.2f, 1, 1}));
  EXPECT_EQ(data.StageUnlock, (std::vector<std::uint8_t>{0, 1}));
}

TEST_F(SaveLoadHandlerTest, StartUpGivesEveryHeroAnEntryWhenTheListIsShort) {
  Data one;
  // One entry where start-up wants two: the existing one must keep its name, and the added one
  // must get its index as charid.
  one.Characters.resize(1);
  one.Characters[0].charname = "first";
  folder.writeTree(folder.savePath(), one);
  handler.InitSaveHandler();
  const Data data = onDisk();
  ASSERT_EQ(data.Characters.size(), 2u);
  EXPECT_EQ(data.Characters[0].charname, "first");
  EXPECT_EQ(data.Characters[1].charid, 1);
}

TEST_F(SaveLoadHandlerTest, SettingsAndUserAreStoredAsGiven) {
  handler.InitSaveHandler();
  handler.SaveSetting(0.75f, 0.05f, 1, 1);
  EXPECT_EQ(handler.LoadSetting(), (mSetting{0.75f, 0.05f, 1, 1}));
  const mUser user = testing::fullTree().User.value();
  handler.SaveUser(user);
  EXPECT_EQ(handler.LoadUser(), user);
  // Changes a single field of the stored user; the high score saved just before must come through
  // untouched.
  handler.SaveTotalCoin(5.5);
  EXPECT_EQ(handler.LoadUser().totalcoin, 5.5);
  EXPECT_EQ(handler.LoadUser().highscore, user.highscore);
}

TEST_F(SaveLoadHandlerTest, CallersCopyDoesNotFollowTheFile) {
  handler.InitSaveHandler();
  handler.SaveHighScore(100);
  const mUser mine = handler.LoadUser();
  handler.SaveHighScore(999);
  EXPECT_EQ(mine.highscore, 100);
  EXPECT_EQ(handler.LoadUser().highscore, 999);
}

TEST_F(SaveLoadHandlerTest, UnlockingAStageTwiceAddsItOnce) {
  handler.InitSaveHandler();
  ModalResult r = testing::fullResult(0);
  // Stage 1 unlocks stage 2, giving {0, 2}: the gap at 1 is not filled in.
  handler.SaveUnlockStage(1, r);
  EXPECT_EQ(onDisk().User->Result, r);
  r.score = 5;
  // The list stays as it is the second time, but the result is still replaced, here by the one
  // with score 5.
  handler.SaveUnlockStage(1, r);
  EXPECT_EQ(handler.LoadStageUnlock(), (std::vector<std::uint8_t>{0, 2}));
  EXPECT_EQ(onDisk().User->Result, r);
  EXPECT_EQ(handler.LoadModalResultPlayScore(0), r);
  // Stage -1 + 1 is already there; the last stage id unlocks the next id.
  handler.SaveUnlockStage(-1, r);
  handler.SaveUnlockStage(127, r);
  EXPECT_EQ(handler.LoadStageUnlock(), (std::vector<std::uint8_t>{0, 2, 128}));
}

TEST_F(SaveLoadHandlerTest, UpgradeGoesToTheListOfItsKind) {
  struct Case {
    std::uint8_t type;
    // A pointer to member lets the table name the list that each kind must reach.
    std::vector<float> ModData::*list;
  };
  const Case cases[] = {{0, &ModData::modHP}, {1, &ModData::modDamage}, {2, &ModData::modMana}, {3, &ModData::modDefend}};
  handler.InitSaveHandler();
  // The rounds share one file, so the starting tree is read again each time and the upgrades add
  // up to one value per list.
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type));
    const Data before = onDisk();
    handler.SaveUpgrade(1, "Rin", c.type, 2.5f + c.type, 300.0 - c.type);
    // Comparing whole trees catches a value that also lands in another list or with the other
    // hero.
    Data expected = before;
    expected.Characters[1].charname = "Rin";
    (*expected.Characters[1].mod.*c.list).push_back(2.5f + c.type);
    expected.User->totalcoin = 300.0 - c.type;
    EXPECT_EQ(onDisk(), expected);
  }
  EXPECT_EQ(handler.LoadMod(1).mod, (ModData{{2.5f}, {3.5f}, {4.5f}, {5.5f}}));
  EXPECT_EQ(handler.LoadMod(0), onDisk().Characters[0]);
}

TEST_F(SaveLoadHandlerTest, UpgradeOfAnUnknownKindChangesOnlyNameAndCoins) {
  handler.InitSaveHandler();
  handler.SaveUpgrade(0, "Aro", 0, 1.f, 10);
  const Data before = onDisk();
  // 4 is the first number after the known kinds 0 to 3.
  handler.SaveUpgrade(0, "Aro the Second", 4, 9.f, 20);
  Data expected = before;
  expected.Characters[0].charname = "Aro the Second";
  expected.User->totalcoin = 20;
  EXPECT_EQ(onDisk(), expected);
}

TEST_F(SaveLoadHandlerTest, UpgradeOfAHeroBeyondTheListIsKept) {
  handler.InitSaveHandler();
  // The list holds two heroes, so id 3 makes it grow to four. The skipped entry 2 needs its own
  // charid too, to keep index and id equal.
  handler.SaveUpgrade(3, "New", 2, 1.5f, 7);
  const Data data = onDisk();
  ASSERT_EQ(data.Characters.size(), 4u);
  EXPECT_EQ(data.Characters[2].charid, 2);
  EXPECT_EQ(data.Characters[3].charid, 3);
  EXPECT_EQ(data.Characters[3].mod->modMana, std::vector<float>{1.5f});
  EXPECT_EQ(handler.LoadMod(3).charname, "New");
}

TEST_F(SaveLoadHandlerTest, LoadModOfAnUnknownHeroHandsOutOneWithoutUpgrades) {
  handler.InitSaveHandler();
  // Started after start-up, so that the message found below comes from LoadMod.
  LogCapture log;
  const mCharacter hero = handler.LoadMod(9);
  EXPECT_EQ(hero.charid, 9);
  EXPECT_FALSE(hero.mod);
  EXPECT_TRUE(log.contains("hero 9")) << log.text();
}

TEST_F(SaveLoadHandlerTest, RunIsStoredWithTheTimeOfTheSave) {
  handler.InitSaveHandler();
  mPlay play = testing::fullTree().Play.value();
  play.date = "old";
  handler.SaveGamePlay(play);
  const mPlay back = handler.LoadGamePlay();
  EXPECT_TRUE(testing::hasShape(back.date, "99/99/9999 99:99")) << back.date;
  // The date is set by the save, so it is taken over here and the comparison covers all the other
  // fields.
  play.date = back.date;
  EXPECT_EQ(back, play);
  EXPECT_EQ(handler.LoadModalResultPlayScore(1), play.Result);
  EXPECT_EQ(handler.LoadModalResultPlayScore(200), play.Result);
}

TEST_F(SaveLoadHandlerTest, LoadItemPickedPicksTheListByOption) {
  handler.InitSaveHandler();
  mPlay play;
  play.ItemPicked = {1};
  play.ItemBoxUnlock = {2};
  play.TreasureUnlock = {3};
  play.AdsWatched = {4};
  handler.SaveGamePlay(play);
  // Options 0 to 3 pick the four lists in the order filled above; 4, 7 and 255 fall back to the
  // first. The ids differ, so a mix-up shows.
  const std::pair<std::uint8_t, std::uint8_t> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {7, 1}, {255, 1}};
  for (const auto& [opt, id] : cases) EXPECT_EQ(handler.LoadItemPicked(opt), std::vector<std::uint8_t>{id}) << int(opt);
  EXPECT_EQ(handler.LoadItemPicked(), std::vector<std::uint8_t>{1});
}

TEST_F(SaveLoadHandlerTest, ClearingTheRunEmptiesTheContinueSlotInTheFile) {
  handler.InitSaveHandler();
  handler.SaveGamePlay(testing::fullTree().Play.value());
  // Stored beside the run to show that clearing the run leaves the unlocked stages alone.
  handler.SaveUnlockStage(0, ModalResult{});
  const mPlay cleared = handler.ClearGamePlay();
  EXPECT_EQ(cleared, mPlay{});
  EXPECT_EQ(onDisk().Play, mPlay{});
  EXPECT_EQ(onDisk().StageUnlock, (std::vector<std::uint8_t>{0, 1}));
}

TEST_F(SaveLoadHandlerTest, InventoryIsReplacedNotMerged) {
  handler.InitSaveHandler();
  handler.SaveGamePlay(testing::fullTree().Play.value());
  // A single slot, so that any slot left over from the stored run would show.
  const std::vector<SlotData> slots{{42, 0, 1}};
  handler.SaveItemInventory(slots);
  const mPlay play = handler.LoadGamePlay();
  EXPECT_EQ(play.itemSlot, slots);
  EXPECT_EQ(play.shotcutSlot, testing::fullTree().Play->shotcutSlot);
}

TEST_F(SaveLoadHandlerTest, EveryOperationReadsTheFileAfresh) {
  handler.InitSaveHandler();
  handler.SaveHighScore(10);
  // Another writer changes the file between two operations of this handler.
  SaveManager other;
  SaveLoadHandler otherHandler(other);
  // The first handler's manager has not seen this 500. Its next load must fetch it, and its next
  // save must carry it along; writing from stale memory would undo the other writer's change.
  otherHandler.SaveTotalCoin(500);
  EXPECT_EQ(handler.LoadUser().totalcoin, 500);
  handler.SaveHighScore(20);
  const Data data = onDisk();
  EXPECT_EQ(data.User->totalcoin, 500);
  EXPECT_EQ(data.User->highscore, 20);
}

} // namespace
} // namespace duskrun
