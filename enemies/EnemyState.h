#pragma once
// The live stats of one enemy or boss: what its model gives it (hit points, damage,
// speeds, attack numbers and delays, coins), where its spawner placed it, and the
// attack descriptors its clips fire by index. A descriptor becomes a hit box from the
// stage's enemy pool, mirrored to the enemy's facing.
#include "combat/EAtk.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace duskrun {

class EnemySO;
class SpriteAnimation;

class EnemyState : public Component {
public:
  // The model key, set in the template.
  int id = 0;
  std::string charactername = "DefaultName";
  float hp = 0.0f;
  // Full hit points, restored on every respawn.
  float defaulthp = 0.0f;
  // The hit boxes' damage where a descriptor gives none.
  float damage = 0.0f;
  float walkspeed = 0.0f;
  float chasespeed = 0.0f;
  // The speed in use this physics step; each kind recomputes it.
  float currentspeed = 0.0f;
  // Where the spawner placed it, and its zone on the x axis.
  Vec2 startpos{};
  float minX = 0.0f;
  float maxX = 0.0f;
  // From the model. Models never change while a stage runs, so a copy reads the same
  // as the model's own lists.
  std::vector<int> atkno;
  std::vector<float> wanderdelay;
  std::vector<float> atkdelay;
  std::int16_t coinamount = 0;
  // Played on every hit, and shown on death; either may be absent.
  Handle<SpriteAnimation> hitvfx;
  Handle<SpriteAnimation> deadexplosion;
  // The attacks; the index is the attack number the clips pass to EvtAttack.
  std::vector<EAtk> ea;
  // The attack an enemy fires by itself, without an attack animation.
  int perkindex = 0;
  // Sound played with that attack by flying kinds; -1 none.
  int perksound = -1;
  // x: forward jump impulse, y: upward.
  Vec2 jumpforce{};
  // Seconds after which a forward jump is stopped.
  float jumpduration = 0.0f;
  bool ablejump = false;
  // A ninja jumps forward, not straight up.
  bool ablejumpforward = false;
  // Camera-shake strengths, chosen by index by the clips.
  std::vector<AnimationCurve> shakecurves;

  // Copies the model of `id` from the stage's models; a missing key keeps the
  // template's values.
  void InitModel();
  // A boss's model: its stats, and each descriptor's damage from the model's list.
  void InitBossModel(const EnemySO& model);
  // Turns descriptor `index` into a live hit box at `atkpoint`, facing `dir`; an index
  // outside `ea` sends none and is logged once per enemy.
  void PoolingEvtAttack(int index, Transform& atkpoint, float dir);
  // The same, returning the hit box; null when the index is outside `ea` or every
  // hit box of the descriptor's id is out.
  SceneObject* PoolingEvtAttackObj(int index, Transform& atkpoint, float dir);

private:
  void copyStats(const EnemySO& model);
  bool warnedAttack_ = false;
};

} // namespace duskrun
