#pragma once
// The save and load operations the game uses. Each one reads the file afresh into
// `data`, and each "Save" writes the changed tree straight back, so two operations
// never share a tree and the order of operations is the order of their writes.
// Load operations hand out copies: a caller's record changes the file only when it is
// passed back to SaveUser or SaveGamePlay.
//
// Records the file lacks (possible only while it cannot be read) are handed out, and
// changed, as what their constructor makes. No operation throws.
#include "save/Data.h"
#include "save/SaveManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace duskrun {

class SaveLoadHandler {
public:
  explicit SaveLoadHandler(SaveManager& manager);

  SaveManager& savemanager;
  // The tree of the current operation.
  Data data;

  // Once at game start, before anything else reads the save: makes sure both heroes,
  // the settings and stage 0 are there. True when the save on disk now holds them
  // (the game goes on either way; a tool must be able to tell).
  //
  // Every Save operation says whether the file now holds the change; the store has
  // logged why when it does not.
  bool InitSaveHandler();

  bool SaveSetting(float music, float sound, std::uint8_t togglecontrol, std::uint8_t language);
  bool SaveUser(const mUser& user);
  bool SaveHighScore(double hightscore);
  bool SaveTotalCoin(double totalcoin);
  // type 0..3 adds value to the hero's HP, damage, mana or defence upgrades; any other
  // type records only the name and the coin bank.
  bool SaveUpgrade(std::uint8_t charid, const std::string& charname, std::uint8_t type, float value, double totalcost);
  // Stores the run and stamps it with the current local time.
  bool SaveGamePlay(const mPlay& play);
  // Unlocks stage + 1 (once) and records the stage's result.
  bool SaveUnlockStage(std::int8_t stage, const ModalResult& score);
  // Empties the continue slot in the file and returns the empty run.
  mPlay ClearGamePlay();
  bool SaveItemInventory(const std::vector<SlotData>& rec);

  mSetting LoadSetting();
  mUser LoadUser();
  mCharacter LoadMod(std::uint8_t charid);
  std::vector<std::uint8_t> LoadStageUnlock();
  mPlay LoadGamePlay();
  // 0 ItemPicked, 1 ItemBoxUnlock, 2 TreasureUnlock, 3 AdsWatched; anything else ItemPicked.
  std::vector<std::uint8_t> LoadItemPicked(std::uint8_t opt = 0);
  // The saved run's result when opt is not 0, else the last finished stage's.
  ModalResult LoadModalResultPlayScore(std::uint8_t opt);

private:
  // Reads the file into data.
  void begin();
  // Writes data back; true when the file now holds it.
  bool commit();
};

} // namespace duskrun
