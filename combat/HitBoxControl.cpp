/*
 * Turns touches into hits while the box is armed, which collisionOn_ records. Touches arrive from
 * onTriggerEnter or from the overlap search in EnableCollider, and both end in contact, which
 * deals the hit, then lets consume retire the box and multiHitRule plan the next arming.
 * Activation resets this state, so one object can be used again and again.
 */
#include "combat/HitBoxControl.h"

#include "combat/IDamage.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"

#include <cmath>

namespace duskrun {

DUSKRUN_COMPONENT(HitBoxControl) {
  type.base<LifeTimeControl>()
      .field("bc", &HitBoxControl::bc)
      .field("id", &HitBoxControl::id)
      .field("damage", &HitBoxControl::damage)
      .field("ishurt", &HitBoxControl::ishurt)
      .field("damageOnLayer", &HitBoxControl::damageOnLayer)
      .field("alwaysActive", &HitBoxControl::alwaysActive)
      .field("hitonce", &HitBoxControl::hitonce)
      .field("alreadyhit", &HitBoxControl::alreadyhit)
      .field("waitenablecollision", &HitBoxControl::waitenablecollision)
      .field("isknock", &HitBoxControl::isknock)
      .field("pow", &HitBoxControl::pow)
      .field("knockduration", &HitBoxControl::knockduration)
      .field("isContinue", &HitBoxControl::isContinue)
      .field("conduration", &HitBoxControl::conduration)
      .operation("EnableCollider", &HitBoxControl::EnableCollider);
}

void HitBoxControl::ApplyKnock(Vec2 knock, float duration) {
  pow = knock;
  knockduration = duration;
  // A zero push turns knocking off, so a reused box does not keep its last one.
  isknock = !(knock == Vec2{});
}

void HitBoxControl::SetContinueHit(bool again, float duration) {
  isContinue = again;
  conduration = duration;
}

void HitBoxControl::onCreated() {
  LifeTimeControl::onCreated();
  // Room for a crowd, so re-arming in play does not allocate.
  overlaps_.reserve(32);
}

void HitBoxControl::onActivated() {
  LifeTimeControl::onActivated();
  alreadyhit = false;
  // With a wait of 0.3 the box ignores touches for 0.3 seconds, then EnableCollider arms it.
  if (waitenablecollision > 0.0f) {
    collisionOn_ = false;
    schedule("EnableCollider", waitenablecollision);
  } else {
    collisionOn_ = true;
  }
}

void HitBoxControl::onDeactivated() {
  LifeTimeControl::onDeactivated();
  collisionOn_ = false;
}

void HitBoxControl::onBecameInvisible() { object().setActive(false); }

void HitBoxControl::onTriggerEnter(Collider& other) { contact(other); }

int HitBoxControl::findOverlaps() {
  overlaps_.clear();
  BoxCollider* box = bc.get();
  if (!box) return 0;
  // What the box's layer meets decides what it could touch.
  const int own = object().layer();
  // One bit per layer that collides with the box's own: layers 0 and 3 give binary 1001.
  LayerMask meets = 0;
  for (int layer = 0; layer < Layers::kMaxLayers; ++layer)
    if (Physics::layersCollide(own, layer)) meets |= LayerMask{1} << layer;
  const Transform& t = box->transform();
  const Vec2 scale = t.lossyScale();
  // A mirrored object has a negative scale, and a size must not be negative.
  const Vec2 size{box->size().x * std::fabs(scale.x), box->size().y * std::fabs(scale.y)};
  return Physics::overlapBoxAll(t.transformPoint(box->offset()), size, t.rotation(), overlaps_, meets, false);
}

void HitBoxControl::EnableCollider() {
  collisionOn_ = true;
  BoxCollider* box = bc.get();
  if (!box || !box->isOnline()) return;
  // Touches that began while the box was disarmed were dropped by contact, so whatever is already
  // inside has to be looked for.
  findOverlaps();
  // A contact may end the activation, and then the rest are spared.
  for (size_t i = 0; i < overlaps_.size() && collisionOn_ && object().activeInHierarchy(); ++i)
    if (overlaps_[i] != box) contact(*overlaps_[i]);
}

void HitBoxControl::contact(Collider& other) {
  if (!collisionOn_ || !object().activeInHierarchy()) return;
  if (hitonce && alreadyhit) return;
  SceneObject& touched = other.object();
  // Anything on a damage layer uses up the box, even without an IDamage to hurt.
  if (damageOnLayer.value & (LayerMask{1} << touched.layer())) {
    if (IDamage* target = touched.getComponent<IDamage>()) {
      // A dashing target is out of reach; the box stays armed for the next one.
      if (target->CheckIsDash()) return;
      if (isknock) target->Knock(pow, knockduration);
      if (ishurt) target->Hurting();
      // The part index is 0 here; a DamageChild puts its own in its place.
      target->TakenDamage(damage, 0);
      // Disarming limits each arming to one damaged target, and it also ends the loop in
      // EnableCollider.
      collisionOn_ = false;
      if (hitonce) alreadyhit = true;
    }
    consume();
    multiHitRule();
    return;
  }
  // Outside the damage layers only the hero's box has an effect, and only on these three tags.
  // Such a touch neither disarms the box nor sets alreadyhit.
  if (!object().compareTag(kHeroHitBoxTag)) return;
  const char* operation = touched.compareTag(kItemBoxTag)    ? "EvtOpenItemBox"
                          : touched.compareTag(kInteractTag) ? "evtinteract"
                          : touched.compareTag(kBombTag)     ? "BoomHit"
                                                             : nullptr;
  if (!operation) return;
  touched.sendRequired(operation);
  consume();
  multiHitRule();
}

void HitBoxControl::consume() {
  if (alwaysActive) return;
  // Detached before it is switched off, so the box does not stay a child of the object it was
  // attached to.
  if (object().parent()) object().setParent(nullptr, true);
  object().setActive(false);
}

void HitBoxControl::multiHitRule() {
  if (!isContinue) return;
  // Only a box that outlived consume is armed again, so repeated hits need alwaysActive. The
  // pending call is cancelled first, so a new hit restarts the wait and does not add a second one.
  if (object().activeInHierarchy()) {
    cancelScheduled("EnableCollider");
    schedule("EnableCollider", conduration);
  } else {
    cancelScheduled("EnableCollider");
  }
}

} // namespace duskrun
