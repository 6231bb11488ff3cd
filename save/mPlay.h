#pragma once
// A run in progress: the continue slot of the save, and the game manager's live run.
#include "save/EnemyRespawnData.h"
#include "save/ModalResult.h"
#include "save/SlotData.h"
#include "save/mCamera.h"
#include "save/mParallaxBG.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace duskrun {

struct mPlay {
  // Negative: no saved run.
  std::int8_t stageid = -1;
  std::uint8_t characterid = 0;
  std::uint8_t modeid = 0;
  float posx = 0;
  float posy = 0;
  float hp = 0;
  float mana = 0;
  float coin = 0;
  std::int32_t kill = 0;
  float xp = 0;
  // "dd/MM/yyyy HH:mm", local time of the save.
  std::string date;
  // Play time over all saves of the run, "hh:mm:ss" with "d." in front past a day.
  std::string totalplaytime;
  mCamera camera;
  std::vector<mParallaxBG> parallaxbg;
  std::vector<EnemyRespawnData> ERespawn;
  std::vector<std::uint8_t> ECombat;
  std::vector<std::uint8_t> ItemPicked;
  std::vector<std::uint8_t> ItemBoxUnlock;
  std::vector<std::uint8_t> TreasureUnlock;
  std::vector<std::uint8_t> AdsWatched;
  std::vector<SlotData> itemSlot;
  std::vector<SlotData> shotcutSlot;
  ModalResult Result;
  std::vector<std::uint8_t> PuzzleUnlock;

  // The current local time as "dd/MM/yyyy HH:mm".
  static std::string GetDateTime();
  // A broken-down local time as "dd/MM/yyyy HH:mm".
  static std::string FormattedDate(const std::tm& date);

  bool operator==(const mPlay&) const = default;
};

} // namespace duskrun
