#pragma once
// A trigger zone that takes enemies from the stage's pool, places them and gives them
// back. Three behaviours, by `type`:
//   Enemy   while the hero is inside, the zone's slots are filled; on leaving, the
//           enemies go back to the pool and each slot remembers whether its enemy
//           died. A dead slot stays empty for the rest of the run and across saves.
//   Combat  entered once: keeps the hero in an arena and sends a wave in from the
//           arena's edges until the wave is spent and every wave enemy is gone, then
//           gives the camera back.
//   Boss    entered once: brings out the stage's boss.
// The zone's number (its object's name, its place among its group's children) is
// the key its enemies report their deaths by.
#include "camera/ResetCameraCombat.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "stage/IEnemyZone.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace duskrun {

class EnemyRespawn : public Component, public IEnemyZone {
public:
  enum class Type { Enemy = 0, Boss = 1, Combat = 2 };
  // Only the hero sets a zone off.
  static constexpr std::string_view kPlayerTag = "Player";
  // The stage's caption shown as a combat starts.
  static constexpr std::uint8_t kCombatCaption = 5;

  // "zonetype" in templates, where "type" names the component.
  Type type = Type::Enemy;
  std::vector<EnemyRespawnTemp> tmp;
  // The enemy placed last.
  Handle<SceneObject> tmpenemy;
  // The group being placed.
  int tmpindex = -1;
  // Combat: wave enemies are sent while the number sent is not above this.
  int maxcombatenemy = 0;
  int combatenemycount = 0;
  // Combat: the enemies held for the wave.
  std::vector<Handle<SceneObject>> combatenemylist;
  // Combat: where the camera goes back to when the wave is over.
  ResetCameraCombat resetcamcombat;
  // Combat: 1 once fought (saved with the run).
  std::uint8_t iscombat = 0;
  // Combat and boss: the hero is kept between min and max on x.
  bool isboundry = false;
  float min = 0.0f;
  float max = 0.0f;

  void onCreated() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;

  std::vector<EnemyRespawnTemp>& groups() override { return tmp; }
  std::uint8_t combatDone() const override { return iscombat; }
  void disarmCombat() override;

  // The zone's number: the key its enemies carry.
  int zoneIndex() const { return zoneindex_; }
  // Whether the enemy zone's slots are out now.
  bool filled() const { return filled_; }

  Sequence combatmotor();
  // Waits for the stage's boss to be built, then places it.
  Sequence bossmotor();

private:
  void fillZone();
  void freeZone();
  void startCombat();
  void endCombat();
  // Slot `slot` of `group`: its x range, from the group's lists or else the zone's own box.
  void slotRange(const EnemyRespawnTemp& group, int slot, float& low, float& high) const;
  int zoneindex_ = -1;
  bool filled_ = false;
  bool entered_ = false;
};

} // namespace duskrun
