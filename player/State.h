#pragma once
// The hero's live stat block, filled once from its model when the stage spawns it.
// Hit points and mana write through to the stage's two HUD bars.
#include "combat/AtkPush.h"
#include "combat/EAtk.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "player/StateMod.h"

#include <cstdint>
#include <string>
#include <vector>

namespace duskrun {

class ModelSO;

class State : public Component {
public:
  std::uint8_t id = 0;
  std::string charactername = "DefaultName";
  float hp = 0.0f;
  float maxhp = 0.0f;
  float mana = 0.0f;
  float maxmana = 0.0f;
  float speed = 0.0f;
  float defend = 0.0f;
  float damage = 0.0f;
  float jumpforce = 0.0f;
  bool onjumppad = false;
  StateMod hpMod;
  StateMod damageMod;
  StateMod manaMod;
  StateMod defendMod;
  std::vector<short> projectileamounts;
  std::vector<short> projectilemoto;
  std::vector<EAtk> ea;
  std::vector<AtkPush> epush;
  std::vector<AnimationCurve> shakecurves;
  float min = 0.0f;
  float max = 0.0f;
  bool waitrevive = false;
  int revivechance = 0;

  std::uint8_t Id() const { return id; }
  void setId(std::uint8_t value) { id = value; }
  float Jumpforce() const { return jumpforce; }
  void setJumpforce(float value) { jumpforce = value; }
  float Speed() const { return speed; }
  void setSpeed(float value) { speed = value; }
  float Damage() const { return damage; }
  void setDamage(float value) { damage = value; }
  float Defend() const { return defend; }
  void setDefend(float value) { defend = value; }
  float Hp() const { return hp; }
  // Stores and refreshes the HUD bar; the only way hit points reach the screen.
  void setHp(float value);
  float Mana() const { return mana; }
  void setMana(float value);

  void InitState(const ModelSO& model);
  void RegenerateMana();
  void SupplyRecover(float addhp, float addmana, float adddefend);
  void ReviveHp(float fraction);
  void SetBoundryPosition(float newmin, float newmax);
  void ReleaseBoundryPosition();
  // Spends cost when there is enough mana; false (nothing spent) otherwise.
  bool SpendMana(float cost);
  // What a hitbox made from descriptor index deals: a normal attack's own damage
  // stands alone, a skill's adds the damage upgrades; 0 falls back to the hero's.
  float AttackDamage(int index, bool skill);
  // Descriptor `index` of `ea` as a live hero hit box at atkpoint, facing dir (±1);
  // null when the index is unknown or every copy is busy.
  SceneObject* PoolingEvtAttack(int index, Transform& atkpoint, int dir);
  SceneObject* PoolingSkillAttack(int index, Transform& atkpoint, int dir);

private:
  // The combat lock's clamp in the stage's per-step event, while a lock holds.
  EventConnection boundary_;
};

} // namespace duskrun
