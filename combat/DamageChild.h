#pragma once
// A separately collidable part of a larger fighter (a boss limb): hits on it flash the
// part and reach the owner as damage to part `index`.
#include "combat/IDamage.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace duskrun {

class DamageChild : public Component, public IDamage {
public:
  Handle<SceneObject> parentobject;
  // Passed on as the owner's childindex.
  int index = 0;
  // The object carrying the part's own flash; it is sent "EvtSplash", and a flash
  // already playing is left to finish rather than stacked.
  Handle<SceneObject> hitsplash;

  // The incoming childindex is replaced by this part's own.
  void TakenDamage(float damage, int childindex = 0) override;
  void Knock(Vec2, float) override {}
  void AwakeFromKnock() override {}
  bool CheckIsDash() override { return false; }
  void Hurting() override {}
  // The part's animation events belong to the owner.
  void EvtAttack(int attack);
};

} // namespace duskrun
