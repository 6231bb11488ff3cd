/*
 * Keeps the stage's reusable objects in vectors, one each for hero hit boxes, enemies, enemy hit
 * boxes and trap hit boxes. Set-up makes inactive copies of templates and stores each one's
 * component pointers beside its handle, so a request needs no component lookup. A request scans
 * its vector for an inactive copy with the wanted id, and the copy's own active flag is the record
 * of whether it is in use. Boss start-up destroys three of the vectors' contents, and a separate
 * later call fills the enemy hit boxes again. Homing shots take targets from a list through a
 * shared cursor.
 */
#include "stage/StagePools.h"

#include "combat/EnemyModelLoader.h"
#include "combat/IAttribute.h"
#include "combat/IERespawn.h"
#include "combat/IERespawnShooter.h"
#include "combat/IHitBoxAttr.h"
#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "manager/ModelSO.h"
#include "stage/StageControl.h"

#include <cmath>

namespace duskrun {

DUSKRUN_RECORD(InstantiateTemp) {
  type.field("instanprefeb", &InstantiateTemp::instanprefeb).field("amount", &InstantiateTemp::amount);
}

DUSKRUN_RECORD(ProjectileTemp) {
  type.field("ehitprefeb", &ProjectileTemp::ehitprefeb).field("amount", &ProjectileTemp::amount);
}

namespace {

// Looks up the components once per copy. A component the object lacks should simply leave its
// pointer null, which is why the request methods test the pointers before using them.
PooledObject pooled(SceneObject& object) {
  PooledObject entry;
  entry.object = object.handle();
  entry.attribute = object.getComponent<IAttribute>();
  entry.config = object.getComponent<IHitBoxAttr>();
  entry.box = object.getComponent<BoxCollider>();
  entry.respawn = object.getComponent<IERespawn>();
  entry.shooter = object.getComponent<IERespawnShooter>();
  return entry;
}

// Appends to the pool rather than replacing its contents, so several templates can share one
// vector and earlier entries keep their place at the front of the scan.
void fill(std::vector<PooledObject>& pool, Component& stage, const TemplateRef& source, int amount,
          const char* poolName) {
  // A zero or negative amount counts as "none wanted" and returns before the template check, so an
  // unused entry with no template logs nothing.
  if (amount <= 0) return;
  if (!source) {
    logError("stage pools: ", poolName, ": no template at \"", source.path, "\"");
    return;
  }
  InstantiateOptions options;
  options.position = stage.transform().position();
  pool.reserve(pool.size() + static_cast<size_t>(amount));
  for (int i = 0; i < amount; ++i) {
    SceneObject* copy = instantiate(stage.object().world(), *source.get(), options);
    if (!copy) return;
    // An active copy counts as busy, so a new one has to be switched off before it can be handed
    // out.
    copy->setActive(false);
    pool.push_back(pooled(*copy));
  }
}

void fill(std::vector<PooledObject>& pool, Component& stage, const std::vector<ProjectileTemp>& list,
          const char* poolName) {
  for (const ProjectileTemp& entry : list) fill(pool, stage, entry.ehitprefeb, entry.amount, poolName);
}

void destroyAll(std::vector<PooledObject>& pool, World& world) {
  // The handle is resolved first because an object may already be gone. Clearing afterwards also
  // drops the component pointers, which must not outlive their objects.
  for (PooledObject& entry : pool)
    if (SceneObject* object = entry.object.get()) world.destroy(object);
  pool.clear();
}

// The first free hit box of the id, configured, placed and switched on; null when
// every copy is busy.
SceneObject* handOut(std::vector<PooledObject>& pool, const HitBoxRequest& request, bool hero) {
  for (PooledObject& entry : pool) {
    SceneObject* object = entry.object.get();
    if (!object || object->activeSelf() || !entry.attribute || entry.attribute->getID() != request.id) continue;
    // A direction of zero faces right, like a positive one.
    const float facing = request.dir < 0 ? -1.0f : 1.0f;
    if (request.edit && entry.box) {
      // The mirrored object mirrors the collider's offset itself; undo the caller's.
      entry.box->setOffset({request.offset.x * facing, request.offset.y});
      entry.box->setSize(request.size);
    }
    // Everything is configured and placed before the object is switched on, so it does not become
    // active with the last user's position or settings. Damage and lifetime of zero or less mean
    // "leave the copy's own value".
    if (IHitBoxAttr* config = entry.config) {
      if (request.damage > 0.0f) config->ApplyDamage(request.damage);
      config->ApplyKnock(request.knockpow.value_or(Vec2{}), request.knockduration);
      if (hero) config->ApplyHurt(request.ishurt);
      if (request.alwaysactive) config->SetAlwaysActive(true);
      if (request.lifetime > 0.0f) config->ApplyLifeTime(request.lifetime);
      config->SetContinueHit(request.iscontinue, request.conduration);
    }
    Transform& t = object->transform();
    const Vec2 at = request.point ? request.point->position() : Vec2{};
    t.setPosition(at + request.pointoffset);
    t.setDepth(0.0f);
    t.setRotation(request.point ? request.point->rotation() : 0.0f);
    const Vec2 scale = t.localScale();
    // The absolute value removes the facing left by the previous use: a copy last used at -1.5
    // gets 1.5 when it now faces right.
    t.setLocalScale({std::fabs(scale.x) * facing, scale.y});
    if (request.isparent && request.point) object->setParent(&request.point->object(), true);
    object->setActive(true);
    return object;
  }
  return nullptr;
}

} // namespace

void StagePools::FillPlayerPool(const ModelSO& model, int characterid, bool riding) {
  const std::string folder = std::string("Player/") + (riding ? "R" : "") + (characterid == 0 ? "M" : "F");
  Content& content = Content::instance();
  const auto paths = content.list(folder);
  if (paths.empty()) logError("stage pools: no hero hit-box templates under \"", folder, "\"");
  for (const auto& path : paths) {
    TemplateRef ref;
    ref.path = path;
    ref.asset = content.loadTemplate(path);
    if (ref.asset) phitobjs.push_back(std::move(ref));
  }
  // Sizes are matched to templates by position in phitobjs, where the entries already in the list
  // come before those loaded from the folder. With five templates and three sizes, the last two
  // get no copies.
  const std::vector<short>& amounts = riding ? model.projectilemoto : model.projectileamounts;
  if (amounts.size() < phitobjs.size())
    logError("stage pools: the hero model sizes ", amounts.size(), " of ", phitobjs.size(),
             " hit-box templates; the rest get no copies");
  for (size_t k = 0; k < phitobjs.size() && k < amounts.size(); ++k)
    fill(pobj_pooling, stage_, phitobjs[k], amounts[k], "hero hit boxes");
}

void StagePools::SetUpModelsAndPools(bool hard, int stageid) {
  EnemyModelLoader::loadEnemyModels(hard, EnemyModelDatabase);
  bossSO = EnemyModelLoader::loadBossModel(hard, stageid);
  for (const InstantiateTemp& entry : EInstantiateTmp)
    fill(enemypoolings, stage_, entry.instanprefeb, entry.amount, "enemies");
  fill(eobj_pooling, stage_, EProjectileTmp, "enemy hit boxes");
  fill(trapobj_pooling, stage_, TrapProjectileTmp, "trap hit boxes");
}

SceneObject* StagePools::PlayerHitBoxPooling(const HitBoxRequest& request) {
  return handOut(pobj_pooling, request, true);
}

SceneObject* StagePools::EnemyHitBoxPooling(const HitBoxRequest& request) {
  return handOut(eobj_pooling, request, false);
}

SceneObject* StagePools::TrapHitBoxPooling(const HitBoxRequest& request) {
  return handOut(request.poolfromenemy ? eobj_pooling : trapobj_pooling, request, false);
}

// An inactive enemy is still passed over while its parent key is zero or more, since it then
// belongs to a parent. This method does not call setActive itself.
SceneObject* StagePools::PoolingEnemy(int id, Vec2 startpos, float min, float max, int parentkey, int tmpindex,
                                      int objindex) {
  for (PooledObject& entry : enemypoolings) {
    SceneObject* object = entry.object.get();
    IERespawn* enemy = entry.respawn;
    if (!object || !enemy || !enemy->CheckID(id) || enemy->GetParentKey() >= 0 || object->activeSelf()) continue;
    enemy->InitRespawn(startpos, min, max, 0);
    enemy->SetParentKey(parentkey, tmpindex, objindex);
    return object;
  }
  return nullptr;
}

// Unlike PoolingEnemy, this ignores parent keys and goes through the shooter interface, so an
// entry without that component is skipped.
SceneObject* StagePools::PoolingEnemyShooter(int id, Vec2 startpos, float min, float max, float minheight,
                                             float maxheight, float lifetime) {
  for (PooledObject& entry : enemypoolings) {
    SceneObject* object = entry.object.get();
    IERespawnShooter* shooter = entry.shooter;
    if (!object || !shooter || !shooter->CheckID(id) || object->activeSelf()) continue;
    shooter->InitRespawn(startpos, min, max, minheight, maxheight, lifetime, -1);
    return object;
  }
  return nullptr;
}

// 0 selects the hero's hit boxes and 1 the enemies'; other values do nothing.
void StagePools::ClearPoolingObj(std::uint8_t opt) {
  std::vector<PooledObject>* pool = opt == 0 ? &pobj_pooling : opt == 1 ? &eobj_pooling : nullptr;
  if (!pool) return;
  for (PooledObject& entry : *pool)
    if (SceneObject* object = entry.object.get()) {
      // handOut may have attached the copy to its spawn point's object, so it is detached here to
      // stop it from following, or depending on, that object.
      if (object->parent()) object->setParent(nullptr, true);
      object->setActive(false);
    }
}

// The cast wraps: -1 becomes 255, which selects no pool.
void StagePools::clearPoolingObjOperation(int opt) { ClearPoolingObj(static_cast<std::uint8_t>(opt)); }

void StagePools::EmptyPoolsForBoss() {
  World& world = stage_.object().world();
  destroyAll(enemypoolings, world);
  destroyAll(eobj_pooling, world);
  destroyAll(trapobj_pooling, world);
}

// Adds to whatever the pool holds, so EmptyPoolsForBoss has to run first if the ordinary enemy hit
// boxes are to be gone.
void StagePools::FillBossProjectilePool() { fill(eobj_pooling, stage_, BossProjectileTmp, "boss hit boxes"); }

Collider* StagePools::NextHomingTarget() {
  if (edetectlist.empty()) return nullptr;
  // The list can shrink between calls, so the cursor is checked here and not when it is advanced.
  // With three targets, a cursor of 2 returns the last one and becomes 3, and the next call starts
  // again at 0.
  if (confirmtarget < 0 || confirmtarget >= static_cast<int>(edetectlist.size())) confirmtarget = 0;
  Collider* found = edetectlist[static_cast<size_t>(confirmtarget)].get();
  // The cursor moves on even when the handle gave null, so a vanished target costs one call and
  // does not block the others.
  ++confirmtarget;
  return found;
}

} // namespace duskrun
