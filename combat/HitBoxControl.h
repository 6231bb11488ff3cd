#pragma once
// A pooled trigger box that hurts what it touches on its damage layers, through the
// damage contract, in the fixed order CheckIsDash, Knock, Hurting, TakenDamage. Hero
// hitboxes (tag "PlayerHitbox") also open item boxes ("ItemBox": operation
// EvtOpenItemBox), fire switches ("InteractObj": evtinteract) and set off bombs
// ("Boom": BoomHit), reaching them by operation name on the touched object.
//
// Switching the collider off is the hitbox's own gate rather than taking the box out
// of the physics world: re-arming a multi-hit box then costs a query instead of a
// rebuild, and a box re-armed over a target still standing in it hits it again.
#include "combat/IAttribute.h"
#include "combat/IHitBoxAttr.h"
#include "combat/LifeTimeControl.h"
#include "engine/core/LayerMaskField.h"

#include <string_view>
#include <vector>

namespace duskrun {

class BoxCollider;

class HitBoxControl : public LifeTimeControl, public IAttribute, public IHitBoxAttr {
public:
  // Tags: of the hero's boxes, and of what they open, fire and set off. A tagged
  // object must answer its operation; one that does not is logged.
  static constexpr std::string_view kHeroHitBoxTag = "PlayerHitbox";
  static constexpr std::string_view kItemBoxTag = "ItemBox";
  static constexpr std::string_view kInteractTag = "InteractObj";
  static constexpr std::string_view kBombTag = "Boom";

  Handle<BoxCollider> bc;
  int id = 0;
  float damage = 0.0f;
  bool ishurt = false;
  LayerMaskField damageOnLayer;
  bool alwaysActive = false;
  bool hitonce = false;
  bool alreadyhit = false;
  // Seconds after activation before the box starts hitting; 0 = at once.
  float waitenablecollision = 0.0f;
  bool isknock = false;
  Vec2 pow{};
  float knockduration = 0.0f;
  bool isContinue = false;
  float conduration = 0.0f;

  int getID() const override { return id; }
  void ApplyDamage(float value) override { damage = value; }
  void ApplyHurt(bool isHurt) override { ishurt = isHurt; }
  void ApplyKnock(Vec2 knock, float duration) override;
  void ApplyLifeTime(float value) override { lifetime = value; }
  void SetAlwaysActive(bool active = false) override { alwaysActive = active; }
  void SetContinueHit(bool again, float duration) override;

  void onCreated() override;
  void onActivated() override;
  void onDeactivated() override;
  void onBecameInvisible() override;
  void onTriggerEnter(Collider& other) override;

  // Arms the box again; whatever already stands in it is hit as if it had just entered.
  void EnableCollider();
  bool collisionEnabled() const { return collisionOn_; }

private:
  // Fills overlaps_ with what the box covers now; how many.
  int findOverlaps();
  void contact(Collider& other);
  // Unless always active: detach and go back to the pool.
  void consume();
  void multiHitRule();

  bool collisionOn_ = false;
  std::vector<Collider*> overlaps_;
};

} // namespace duskrun
