#pragma once
// The stage's object pools and the enemy models they are dressed from. Every hit box,
// projectile and common enemy of the stage is made once, inactive, at set-up and then
// only handed out by id and given back by deactivating itself; nothing here is created
// or destroyed during play except at boss start-up. Requests are plain scans in
// insertion order and allocate nothing of their own. Owned by the stage controller,
// whose registration lists these fields and operations under their own names.
#include "engine/assets/AssetRef.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "stage/HitBoxRequest.h"
#include "stage/PoolTemplates.h"
#include "stage/PooledObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace duskrun {

class Collider;
class EnemySO;
class ModelSO;
class SceneObject;
class StageControl;

class StagePools {
public:
  explicit StagePools(StageControl& stage) : stage_(stage) {}
  StagePools(const StagePools&) = delete;
  StagePools& operator=(const StagePools&) = delete;

  std::vector<TemplateRef> phitobjs;
  std::vector<InstantiateTemp> EInstantiateTmp;
  std::vector<ProjectileTemp> EProjectileTmp;
  std::vector<ProjectileTemp> BossProjectileTmp;
  std::vector<ProjectileTemp> TrapProjectileTmp;
  std::vector<PooledObject> pobj_pooling;
  std::vector<PooledObject> enemypoolings;
  std::vector<PooledObject> eobj_pooling;
  std::vector<PooledObject> trapobj_pooling;
  std::map<int, std::shared_ptr<const EnemySO>> EnemyModelDatabase;
  std::shared_ptr<const EnemySO> bossSO;
  // Targets of the riding hero's last scan and the cursor homing shots take them by.
  std::vector<Handle<Collider>> edetectlist;
  int confirmtarget = 0;

  // Hero set-up: the hero's hit-box templates (own list + "Player/M|F", riding
  // "Player/RM|RF") times the model's pool sizes.
  void FillPlayerPool(const ModelSO& model, int characterid, bool riding);
  // Model set-up: enemy models of the difficulty, the boss model of the stage, then
  // the enemy, enemy-projectile and trap-projectile pools.
  void SetUpModelsAndPools(bool hard, int stageid);
  SceneObject* PlayerHitBoxPooling(const HitBoxRequest& request);
  SceneObject* EnemyHitBoxPooling(const HitBoxRequest& request);
  SceneObject* TrapHitBoxPooling(const HitBoxRequest& request);
  SceneObject* PoolingEnemy(int id, Vec2 startpos, float min, float max, int parentkey, int tmpindex, int objindex);
  SceneObject* PoolingEnemyShooter(int id, Vec2 startpos, float min, float max, float minheight, float maxheight,
                                   float lifetime);
  void ClearPoolingObj(std::uint8_t opt = 0);
  void clearPoolingObjOperation(int opt);
  // Boss start-up: destroy and empty the enemy, enemy-projectile and trap pools ...
  void EmptyPoolsForBoss();
  // ... and later refill the enemy-projectile pool with the boss's projectiles.
  void FillBossProjectilePool();
  // The next target of the scan list for a homing shot (wrapping cursor), or null.
  Collider* NextHomingTarget();

private:
  StageControl& stage_;
};

} // namespace duskrun
