#pragma once
// The root of everything the player keeps: profile, settings, heroes' upgrades,
// unlocked stages and the continue slot.
#include "save/mCharacter.h"
#include "save/mPlay.h"
#include "save/mSetting.h"
#include "save/mUser.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace duskrun {

struct Data {
  // Absent records are written as what their constructor makes, so a tree read back
  // from a file always has them.
  std::optional<mUser> User;
  std::optional<mSetting> Setting;
  // Index = hero id.
  std::vector<mCharacter> Characters;
  std::vector<std::uint8_t> StageUnlock;
  std::optional<mPlay> Play;

  // Empties the continue slot.
  void ClearGameplay();
  void ClearStageData();

  bool operator==(const Data&) const = default;
};

} // namespace duskrun
