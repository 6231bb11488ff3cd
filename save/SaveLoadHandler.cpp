/*
 * Carries out the game's save operations as one locked cycle over a copy of the save tree. guarded
 * takes the folder lock and runs a lambda, begin reloads the store and copies P_Data into data,
 * the lambda reads or edits data, and commit copies data back and has the store write it. A lambda
 * must call begin first, or it would work on the tree left by the operation before. Failures come
 * back as false or as a default-made record.
 */
#include "save/SaveLoadHandler.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <type_traits>

namespace duskrun {
namespace {

constexpr std::uint8_t heroCount = 2;

template <typename T> T& present(std::optional<T>& record) {
  if (!record) record.emplace();
  return *record;
}

template <typename T> T copyOrNew(const std::optional<T>& record) { return record ? *record : T{}; }

// Runs one operation so that no failure escapes into the game: it is logged instead.
// The save folder stays locked from the read to the write, so another writer's
// operation comes wholly before or wholly after this one.
template <typename Operation>
auto guarded(SaveManager& manager, const char* name, Operation operation) -> decltype(operation()) {
  using Result = decltype(operation());
  try {
    // LoadGame and SaveGame take the same lock again inside the operation; the store counts these
    // nested holds, so the folder is freed only when this one goes.
    const SaveManager::FolderLock lock = manager.lockFolder();
    return operation();
  } catch (const std::exception& e) {
    logError("save: ", name, " failed: ", e.what());
  } catch (...) {
    logError("save: ", name, " failed");
  }
  // Reached only after an exception: a bool operation then yields false, LoadStageUnlock an empty
  // list, and the record loads a default-made record.
  if constexpr (!std::is_void_v<Result>) return Result{};
}

} // namespace

SaveLoadHandler::SaveLoadHandler(SaveManager& manager) : savemanager(manager) {}

// A failed load is not reported here: P_Data then still holds the records it had, and the
// operation goes on with those.
void SaveLoadHandler::begin() {
  savemanager.LoadGame();
  data = savemanager.P_Data;
}

// This class writes P_Data nowhere else, so an exception while data is being edited leaves the
// store's tree as it was loaded.
bool SaveLoadHandler::commit() {
  savemanager.P_Data = data;
  return savemanager.SaveGame();
}

bool SaveLoadHandler::InitSaveHandler() {
  return guarded(savemanager, "InitSaveHandler", [&] {
    begin();
    // Fills up to both heroes rather than only an empty list, so a list cut short
    // still gives every hero its entry.
    while (data.Characters.size() < heroCount) {
      mCharacter hero;
      // charid must equal the index, since LoadMod and SaveUpgrade find a hero by position: with
      // one entry present, the next gets 1.
      hero.charid = static_cast<std::uint8_t>(data.Characters.size());
      data.Characters.push_back(hero);
    }
    if (!data.Setting) {
      mSetting setting;
      setting.music = 0.4f;
      setting.sound = 0.6f;
      data.Setting = setting;
    }
    if (data.StageUnlock.empty()) data.StageUnlock.push_back(0);
    return commit();
  });
}

bool SaveLoadHandler::SaveSetting(float music, float sound, std::uint8_t togglecontrol, std::uint8_t language) {
  return guarded(savemanager, "SaveSetting", [&] {
    begin();
    mSetting& setting = present(data.Setting);
    setting.music = music;
    setting.sound = sound;
    setting.controltype = togglecontrol;
    setting.language = language;
    return commit();
  });
}

bool SaveLoadHandler::SaveUser(const mUser& user) {
  return guarded(savemanager, "SaveUser", [&] {
    begin();
    data.User = user;
    return commit();
  });
}

bool SaveLoadHandler::SaveHighScore(double hightscore) {
  return guarded(savemanager, "SaveHighScore", [&] {
    begin();
    present(data.User).highscore = hightscore;
    return commit();
  });
}

bool SaveLoadHandler::SaveTotalCoin(double totalcoin) {
  return guarded(savemanager, "SaveTotalCoin", [&] {
    begin();
    present(data.User).totalcoin = totalcoin;
    return commit();
  });
}

bool SaveLoadHandler::SaveUpgrade(std::uint8_t charid, const std::string& charname, std::uint8_t type, float value,
                                  double totalcost) {
  return guarded(savemanager, "SaveUpgrade", [&] {
    begin();
    // A hero the list does not reach yet gets its entry (and any before it) rather
    // than losing the paid upgrade.
    while (data.Characters.size() <= charid) {
      // With two entries and charid 3, entries 2 and 3 are added. The size here is at most charid,
      // so at most 255, and the cast loses nothing.
      mCharacter hero;
      hero.charid = static_cast<std::uint8_t>(data.Characters.size());
      data.Characters.push_back(hero);
    }
    mCharacter& hero = data.Characters[charid];
    hero.charid = charid;
    hero.charname = charname;
    ModData& mod = present(hero.mod);
    switch (type) {
    case 0: mod.modHP.push_back(value); break;
    case 1: mod.modDamage.push_back(value); break;
    case 2: mod.modMana.push_back(value); break;
    case 3: mod.modDefend.push_back(value); break;
    default: break;
    }
    // totalcost replaces the stored coin total as it is; nothing is subtracted from the old one.
    present(data.User).totalcoin = totalcost;
    return commit();
  });
}

bool SaveLoadHandler::SaveGamePlay(const mPlay& play) {
  return guarded(savemanager, "SaveGamePlay", [&] {
    begin();
    data.Play = play;
    data.Play->date = mPlay::GetDateTime();
    return commit();
  });
}

bool SaveLoadHandler::SaveUnlockStage(std::int8_t stage, const ModalResult& score) {
  return guarded(savemanager, "SaveUnlockStage", [&] {
    begin();
    // Worked out as int, so 127 gives 128 instead of wrapping. Stage 3 unlocks 4 and -1 unlocks 0,
    // while -2 gives -1, which unlocks nothing, though the result below is still recorded.
    const int next = stage + 1;
    if (next < 0 || next > 255) {
      logWarning("save: stage ", int(stage), " has no next stage to unlock");
    } else if (std::find(data.StageUnlock.begin(), data.StageUnlock.end(), next) == data.StageUnlock.end()) {
      data.StageUnlock.push_back(static_cast<std::uint8_t>(next));
    }
    present(data.User).Result = score;
    return commit();
  });
}

mPlay SaveLoadHandler::ClearGamePlay() {
  return guarded(savemanager, "ClearGamePlay", [&] {
    begin();
    data.ClearGameplay();
    commit();
    // Relies on ClearGameplay leaving a record in Play. The run is returned even when the write
    // failed, as commit's answer is not passed on.
    return *data.Play;
  });
}

bool SaveLoadHandler::SaveItemInventory(const std::vector<SlotData>& rec) {
  return guarded(savemanager, "SaveItemInventory", [&] {
    begin();
    // Without a saved run this starts a default-made one that holds the items.
    present(data.Play).itemSlot = rec;
    return commit();
  });
}

mSetting SaveLoadHandler::LoadSetting() {
  return guarded(savemanager, "LoadSetting", [&] {
    begin();
    return copyOrNew(data.Setting);
  });
}

mUser SaveLoadHandler::LoadUser() {
  return guarded(savemanager, "LoadUser", [&] {
    begin();
    return copyOrNew(data.User);
  });
}

mCharacter SaveLoadHandler::LoadMod(std::uint8_t charid) {
  return guarded(savemanager, "LoadMod", [&] {
    begin();
    // Found by position, not by the charid stored in the entry. The fresh record made below is not
    // added to data.
    if (charid < data.Characters.size()) return data.Characters[charid];
    logWarning("save: no upgrade record for hero ", int(charid), "; handing out one without upgrades");
    mCharacter hero;
    hero.charid = charid;
    return hero;
  });
}

std::vector<std::uint8_t> SaveLoadHandler::LoadStageUnlock() {
  return guarded(savemanager, "LoadStageUnlock", [&] {
    begin();
    return data.StageUnlock;
  });
}

mPlay SaveLoadHandler::LoadGamePlay() {
  return guarded(savemanager, "LoadGamePlay", [&] {
    begin();
    return copyOrNew(data.Play);
  });
}

std::vector<std::uint8_t> SaveLoadHandler::LoadItemPicked(std::uint8_t opt) {
  return guarded(savemanager, "LoadItemPicked", [&] {
    begin();
    // The type is spelled out because the lambda's return type is deduced and must be the same in
    // every return.
    if (!data.Play) return std::vector<std::uint8_t>{};
    switch (opt) {
    case 1: return data.Play->ItemBoxUnlock;
    case 2: return data.Play->TreasureUnlock;
    case 3: return data.Play->AdsWatched;
    default: return data.Play->ItemPicked;
    }
  });
}

ModalResult SaveLoadHandler::LoadModalResultPlayScore(std::uint8_t opt) {
  return guarded(savemanager, "LoadModalResultPlayScore", [&] {
    begin();
    if (opt != 0) return data.Play ? data.Play->Result : ModalResult{};
    return data.User ? data.User->Result : ModalResult{};
  });
}

} // namespace duskrun
