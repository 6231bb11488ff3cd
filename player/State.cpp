/*
 * Fills the hero's stats from a model and keeps the stage's two bars in step with them. InitState
 * sums the upgrades before it sets hit points and mana, because the setters measure the bars
 * against the maxima. Regeneration, recovery, spending and revival go through the same setters.
 * For an attack, an index picks a descriptor from ea, its damage is settled, and the stage's pools
 * are asked for a hit box. A combat lock hooks a clamp into the stage's movement event until it is
 * released.
 */
#include "player/State.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIImage.h"
#include "player/HealthMapping.h"
#include "manager/ModelSO.h"
#include "player/PlayerMotor.h"
#include "save/mPlay.h"
#include "stage/HitBoxRequest.h"
#include "stage/StageControl.h"

namespace duskrun {

DUSKRUN_COMPONENT(State) {
  type.field("id", &State::id)
      .field("charactername", &State::charactername)
      .field("hp", &State::hp)
      .field("maxhp", &State::maxhp)
      .field("mana", &State::mana)
      .field("maxmana", &State::maxmana)
      .field("speed", &State::speed)
      .field("defend", &State::defend)
      .field("damage", &State::damage)
      .field("jumpforce", &State::jumpforce)
      .field("onjumppad", &State::onjumppad)
      .field("hpMod", &State::hpMod)
      .field("damageMod", &State::damageMod)
      .field("manaMod", &State::manaMod)
      .field("defendMod", &State::defendMod)
      .field("projectileamounts", &State::projectileamounts)
      .field("projectilemoto", &State::projectilemoto)
      .field("ea", &State::ea)
      .field("epush", &State::epush)
      .field("shakecurves", &State::shakecurves)
      .field("min", &State::min)
      .field("max", &State::max)
      .field("waitrevive", &State::waitrevive)
      .field("revivechance", &State::revivechance)
      .property("Hp", &State::Hp, &State::setHp)
      .property("Mana", &State::Mana, &State::setMana)
      .operation("RegenerateMana", &State::RegenerateMana)
      .operation("ReviveHp", &State::ReviveHp)
      .operation("ReleaseBoundryPosition", &State::ReleaseBoundryPosition);
}

namespace {

void fillBar(Handle<UIImage>& bar, float value, float maximum) {
  if (bar) bar->setFillAmount(HealthMapping::MappingValue(value, 0.0f, maximum, 0.0f, 1.0f));
}

} // namespace

// Stores the value as given, with no limit at 0 or maxhp: callers do the capping, and TakenDamage
// tests for hp at or below zero afterwards. Without a stage the number still changes and only the
// bar is skipped.
void State::setHp(float value) {
  hp = value;
  if (StageControl* stage = StageControl::INSTANCE.get()) fillBar(stage->hud.hpbar, hp, maxhp);
}

void State::setMana(float value) {
  mana = value;
  if (StageControl* stage = StageControl::INSTANCE.get()) fillBar(stage->hud.manabar, mana, maxmana);
}

void State::InitState(const ModelSO& model) {
  // Assignment replaces the old lists, so a second InitState does not count the upgrades twice.
  hpMod.mod_values = model.modhp;
  damageMod.mod_values = model.moddamage;
  manaMod.mod_values = model.modmana;
  defendMod.mod_values = model.moddefend;

  id = static_cast<std::uint8_t>(model.id);
  charactername = model.model_name;
  object().setName(model.model_name);

  // The maxima must be ready before setHp and setMana below, which scale the bars by them. A model
  // with 100 hit points and upgrades of 10 and 15 gets 125.
  maxhp = model.hp + hpMod.GetTotalValue();
  maxmana = model.mana + manaMod.GetTotalValue();
  StageControl* stage = StageControl::INSTANCE.get();
  const mPlay* run = stage ? stage->continuedRun() : nullptr;
  // A continued run resumes with its saved hit points and mana; a new one starts full.
  setHp(run ? run->hp : maxhp);
  setMana(run ? run->mana : maxmana);

  damage = model.damage + damageMod.GetTotalValue();
  defend = model.defend + defendMod.GetTotalValue();
  speed = model.speed;
  jumpforce = model.jumpforce;
  projectileamounts = model.projectileamounts;
  projectilemoto = model.projectilemoto;

  if (stage) stage->hud.DressHud(model, object().getComponent<PlayerMotor>() != nullptr);
}

void State::RegenerateMana() {
  // The step is scaled by frame time, so mana grows by 0.37 a second if this runs every frame. A
  // step may end just above maxmana; the next call then sets it to exactly maxmana.
  if (mana < maxmana) setMana(mana + Engine::current().time().deltaTime * 0.37f);
  else setMana(maxmana);
}

void State::SupplyRecover(float addhp, float addmana, float adddefend) {
  // Adds first, then caps: 90 of 100 plus 30 is stored as 120, then set back to 100. Mana follows
  // the same path.
  setHp(hp + addhp);
  if (hp > maxhp) setHp(maxhp);
  setMana(mana + addmana);
  if (mana > maxmana) setMana(maxmana);
  // This amount never touches the defend stat; it is handed to the object's EvtShield operation,
  // and only when positive.
  if (adddefend > 0.0f) object().sendRequired("EvtShield", OpArg(adddefend));
}

void State::ReviveHp(float fraction) { setHp(maxhp * fraction); }

void State::SetBoundryPosition(float newmin, float newmax) {
  // The limits are stored before the early return, so a call during a lock moves them without
  // adding a second clamp.
  min = newmin;
  max = newmax;
  PlayerMotor* motor = getComponent<PlayerMotor>();
  StageControl* stage = StageControl::INSTANCE.get();
  if (!motor || !stage || boundary_.connected()) return;
  // The clamp ends with the stats that asked for it, so it can never run on a hero
  // that is gone.
  boundary_ = stage->EvtMainMovement.add([hero = motor->handleAs<PlayerMotor>()] {
    if (PlayerMotor* clamped = hero.get()) clamped->BoundryPosition();
  });
}

void State::ReleaseBoundryPosition() {
  // Disconnecting also lets the next SetBoundryPosition connect again, as it returns early while a
  // connection stands.
  min = max = 0.0f;
  boundary_.disconnect();
}

bool State::SpendMana(float cost) {
  // A cost equal to the mana left is accepted and leaves 0.
  if (mana < cost) return false;
  setMana(mana - cost);
  if (mana < 0.0f) setMana(0.0f);
  return true;
}

float State::AttackDamage(int index, bool skill) {
  if (index < 0 || index >= static_cast<int>(ea.size())) return damage;
  const float own = ea[static_cast<size_t>(index)].damage;
  // With an own damage of 20 and upgrades of 5, a normal attack deals 20 and a skill 25. The
  // fallback already holds the upgrades, added by InitState, so they are not added again here.
  if (own == 0.0f) return damage;
  return skill ? own + damageMod.GetTotalValue() : own;
}

namespace {

SceneObject* poolAttack(State& state, int index, Transform& atkpoint, int dir, bool skill) {
  StageControl* stage = StageControl::INSTANCE.get();
  // The index is checked before ea is read, so AttackDamage's fallback for an unknown index is not
  // reached from here.
  if (!stage || index < 0 || index >= static_cast<int>(state.ea.size())) return nullptr;
  const EAtk& atk = state.ea[static_cast<size_t>(index)];
  const float damage = state.AttackDamage(index, skill);
  return stage->pools.PlayerHitBoxPooling(HitBoxRequest::fromAttack(atk, atkpoint, dir, damage));
}

} // namespace

SceneObject* State::PoolingEvtAttack(int index, Transform& atkpoint, int dir) {
  return poolAttack(*this, index, atkpoint, dir, false);
}

SceneObject* State::PoolingSkillAttack(int index, Transform& atkpoint, int dir) {
  return poolAttack(*this, index, atkpoint, dir, true);
}

} // namespace duskrun
