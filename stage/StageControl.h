#pragma once
// The one controller of a running stage: decides whether this visit is a fresh or a
// continued run, spawns the chosen hero and hands it its model, fills the pools, puts
// back what a continued run saved, and then drives the stage: the per-physics-step and
// end-of-frame events stage objects hook into, the run timer, the interact button,
// the result tally and victory. Its pools, its HUD, its captions and its boss road
// are parts it owns; every field and operation keeps its name in the registration.
// The spawn and combat zones' records (dead slots, fought combats) are kept here for
// the run's save (StageControlZones.cpp).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "stage/BossRoad.h"
#include "stage/StageCaptions.h"
#include "stage/StageHud.h"
#include "stage/StagePools.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace duskrun {

class CameraControl;
class IEnemyZone;
class IHero;
class InventoryControl;
class Transform;
struct EnemyRespawnData;
struct mPlay;
struct mParallaxBG;

class StageControl : public Component {
public:
  static inline Handle<StageControl> INSTANCE;
  static constexpr int RidingStageId = 2;

  int loadstage = 0;
  std::uint8_t bgm = 0;
  Vec2 startpos{};
  Handle<CameraControl> cameracontrol;
  // The hero's items and the coin pool (in the stage's HUD).
  Handle<InventoryControl> inventory;
  // "Inventory Full": a UI text over a world point, with its animation.
  Handle<SceneObject> inventoryfulltext;
  // The hero on foot, once spawned.
  Handle<IHero> player;
  bool isactive = false;
  bool isbossfight = false;
  bool isopeninventory = false;
  bool isopenmap = false;
  int kill = 0;
  float currentTime = 0.0f;
  std::string playtime = "00:00:00";
  // The difficulty the enemy models were loaded for: 0 Normal, anything else Hard.
  std::uint8_t modeid = 0;
  // Parents of the parallax layers and of the combat zones, restored for a continued run.
  Handle<SceneObject> parallaxbg;
  Handle<SceneObject> enemycombatgroup;
  // Parent of the spawn zones, and their zone contracts in child order: a zone's place
  // in this list is its number, the key its enemies report their deaths by.
  Handle<SceneObject> enemyrespawngroup;
  std::vector<Handle<IEnemyZone>> enemyrespawnslist;

  Event<> OnEvtOtherClick;
  Event<> EvtMainMovement;
  Event<> EvtEndOfFrame;

  StagePools pools{*this};
  StageHud hud{*this};
  StageCaptions captions{*this};
  BossRoad bossroad{*this};

  void onCreated() override;
  void onStart() override;
  void onDestroyed() override;

  // The stage's hero, on foot or riding; null before it is spawned.
  IHero* hero() const;
  // The saved run this visit continues, or null for a fresh run.
  const mPlay* continuedRun() const;
  void OtherButtonOnClick();
  void EvtSoundEffect(int index);
  // Uses quick slot `index`'s item: its HUD mirror tapped, or its key pressed.
  void EvtShotcut(int index);
  // A coin bursting out at `point` + `pointoffset` (what drops coins calls this once
  // per coin); null when every coin of the pool is out.
  SceneObject* VCoinPooling(Vec2 point, Vec2 pointoffset = {});
  SceneObject* VCoinPooling(const Transform& point, Vec2 pointoffset = {});
  // "Inventory Full" rising 2 units above the hero, unless it is already showing;
  // whether it started.
  bool ShowInventoryFull();
  // Names in the full-inventory message's animation machine, and where it starts.
  static constexpr std::string_view kInventoryFullText = "InventoryFullText";
  static constexpr float kInventoryFullHeight = 2.0f;
  void Victory();
  // The pause-menu options (0 quit, 1 restart, 2 replay, 3 save, 4 how to play).
  void EvtOptionOperation(int opt);
  // Adds to the run's result: coins picked up, damage the hero took, enemies killed.
  void SetResultScore(float _coin = 0.0f, float damagetaken = 0.0f, int _kill = 0);
  void RunTimer();
  // Continued run: layer i of `parallaxbg` goes back to saved entry i ...
  void RestoreParallax(const std::vector<mParallaxBG>& entries);
  // ... and combat zone c whose saved flag is 1 is switched off for good ...
  void RestoreCombatZones(const std::vector<std::uint8_t>& finished);
  // ... and each saved zone record marks its zone's dead slots again.
  void RestoreEnemyZones(const std::vector<EnemyRespawnData>& records);
  // The run's save of the zones: the dead slots of every zone with groups (ERespawn)
  // and each combat zone's finished flag (ECombat), replacing what `run` held.
  void FillEnemyZoneRecords(mPlay& run) const;
  // Slot `objindex` of group `tmpindex` of spawn zone `parentindex` has died; keys
  // outside the zones (-1: placed by no zone) are logged and ignored.
  void UpdateReportDead(int parentindex, int tmpindex, int objindex);
  // Lists the zones under `enemyrespawngroup` again, in child order.
  void CollectEnemyZones();
  bool isHard() const { return modeid != 0; }

private:
  void setUpHero();
  // A continued run: the taken and opened placements and the slots, before the
  // inventory places anything.
  void restoreInventory();
  // Enemy models and pools for the difficulty and stage of this visit's record.
  void setUpModelsAndPools();
  Sequence mainMovementLoop();
  Sequence endOfFrameLoop();
};

} // namespace duskrun
