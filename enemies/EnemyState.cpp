/*
 * Fills an enemy's live stats from a model and turns its attack descriptors into hit boxes.
 * Ordinary enemies find their model by id in the stage's database, while bosses are handed theirs;
 * both go through one shared copy. Attacks fired later read the descriptors and the damage stored
 * here, so the model has to be copied before the first attack for its numbers to count.
 */
#include "enemies/EnemyState.h"

#include "combat/EnemySO.h"
#include "combat/SpriteAnimation.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "stage/HitBoxRequest.h"
#include "stage/StageControl.h"

namespace duskrun {

DUSKRUN_COMPONENT(EnemyState) {
  type.field("id", &EnemyState::id)
      .field("charactername", &EnemyState::charactername)
      .field("hp", &EnemyState::hp)
      .field("defaulthp", &EnemyState::defaulthp)
      .field("damage", &EnemyState::damage)
      .field("walkspeed", &EnemyState::walkspeed)
      .field("chasespeed", &EnemyState::chasespeed)
      .field("currentspeed", &EnemyState::currentspeed)
      .field("startpos", &EnemyState::startpos)
      .field("minX", &EnemyState::minX)
      .field("maxX", &EnemyState::maxX)
      .field("atkno", &EnemyState::atkno)
      .field("wanderdelay", &EnemyState::wanderdelay)
      .field("atkdelay", &EnemyState::atkdelay)
      .field("coinamount", &EnemyState::coinamount)
      .field("hitvfx", &EnemyState::hitvfx)
      .field("deadexplosion", &EnemyState::deadexplosion)
      .field("ea", &EnemyState::ea)
      .field("perkindex", &EnemyState::perkindex)
      .field("perksound", &EnemyState::perksound)
      .field("jumpforce", &EnemyState::jumpforce)
      .field("jumpduration", &EnemyState::jumpduration)
      .field("ablejump", &EnemyState::ablejump)
      .field("ablejumpforward", &EnemyState::ablejumpforward)
      .field("shakecurves", &EnemyState::shakecurves);
}

// Sets hp and defaulthp together, so copying a model also restores full health. Coins are left
// out: InitModel adds them itself, and a boss keeps its template's amount.
void EnemyState::copyStats(const EnemySO& model) {
  charactername = model.model_name;
  hp = defaulthp = model.hp;
  damage = model.damage;
  walkspeed = model.walkspeed;
  chasespeed = model.chasespeed;
  atkno = model.atkno;
  wanderdelay = model.wanderdelay;
  atkdelay = model.atkdelay;
}

// Without a stage, or with a null entry under the id, it returns before anything is written, so
// the stats are never half replaced.
void EnemyState::InitModel() {
  StageControl* stage = StageControl::INSTANCE.get();
  if (!stage) return;
  const auto& models = stage->pools.EnemyModelDatabase;
  const auto found = models.find(id);
  if (found == models.end() || !found->second) return;
  copyStats(*found->second);
  coinamount = found->second->coinamount;
}

// Each descriptor picks its damage by index: with three entries in atkdamages, index 2 takes the
// last one, while index 3 is logged and changes nothing.
void EnemyState::InitBossModel(const EnemySO& model) {
  id = model.id;
  copyStats(model);
  for (EAtk& atk : ea) {
    if (atk.atkdamagesindex < model.atkdamages.size()) {
      atk.damage = model.atkdamages[atk.atkdamagesindex];
      continue;
    }
    logWarning("\"", object().path(), "\": attack \"", atk.remark, "\" takes damage ", int(atk.atkdamagesindex),
               " of model \"", model.model_name, "\", which has ", model.atkdamages.size(),
               "; it keeps its template's damage");
  }
}

// A descriptor damage of 0 means none of its own: with an enemy damage of 12 it deals 12, while a
// descriptor of 5 deals 5. `dir` is reduced to its sign, and 0 counts as facing right.
SceneObject* EnemyState::PoolingEvtAttackObj(int index, Transform& atkpoint, float dir) {
  if (index < 0 || index >= static_cast<int>(ea.size())) {
    if (!warnedAttack_) {
      warnedAttack_ = true;
      logWarning("\"", object().path(), "\": attack ", index, " asked for, but it has ", ea.size(),
                 " attacks; no hit box is sent");
    }
    return nullptr;
  }
  StageControl* stage = StageControl::INSTANCE.get();
  if (!stage) return nullptr;
  const EAtk& atk = ea[static_cast<size_t>(index)];
  // A descriptor without damage of its own hits for the enemy's.
  const float dealt = atk.damage != 0.0f ? atk.damage : damage;
  return stage->pools.EnemyHitBoxPooling(HitBoxRequest::fromAttack(atk, atkpoint, dir < 0.0f ? -1 : 1, dealt));
}

void EnemyState::PoolingEvtAttack(int index, Transform& atkpoint, float dir) {
  PoolingEvtAttackObj(index, atkpoint, dir);
}

} // namespace duskrun
