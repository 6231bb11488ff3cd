#pragma once
// The road to the stage's boss: start-up when the hero reaches the boss zone (the
// boss built and dressed, the pools emptied and refilled with its projectiles, the
// warning), placement by the spawners' boss zone, the fight readied at the fight
// zone and started 2.8 s after its caption. Owned by the stage controller, whose
// registration lists these fields and operations under their own names.
#include "engine/assets/AssetRef.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace duskrun {

class IBossRespawn;
class SceneObject;
class StageControl;

class BossRoad {
public:
  explicit BossRoad(StageControl& stage) : stage_(stage) {}
  BossRoad(const BossRoad&) = delete;
  BossRoad& operator=(const BossRoad&) = delete;

  // The stage's boss: its template, the instance once built, and its contract.
  TemplateRef bosspref;
  Handle<SceneObject> bossobj;
  IBossRespawn* resboss = nullptr;

  void InitBoss();
  void PrepareBoss(Vec2 pos);
  void ReadyBoss();
  void DisplayFightText();
  void StartingBossFight();

private:
  StageControl& stage_;
};

} // namespace duskrun
