/*
 * Carries a pickup from its appearance to the moment it is taken. A coin starts its motion on
 * activation: the burst in splashcoinMotor hands over to magnetizeMotor, which steers it to the
 * hero until a touch leads to Pick. Other items have no motion here and wait for that touch. Pick
 * uses amount as its guard, 0 meaning taken, and onDeactivated sets a coin's counters back so that
 * the pool can use it again.
 */
#include "world/Pickupable.h"

#include "combat/IHero.h"
#include "combat/SpriteAnimation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "stage/InventoryControl.h"
#include "stage/StageControl.h"

#include <charconv>
#include <cmath>
#include <string>

namespace duskrun {

DUSKRUN_COMPONENT(Pickupable) {
  type.field("item", &Pickupable::item)
      .field("amount", &Pickupable::amount)
      .field("objpos", &Pickupable::objpos)
      .field("delay", &Pickupable::delay)
      .field("pasttime", &Pickupable::pasttime)
      .field("splashtime", &Pickupable::splashtime)
      .field("splashspeed", &Pickupable::splashspeed)
      .field("splashoffset", &Pickupable::splashoffset)
      .field("magnetize", &Pickupable::magnetize)
      .field("bc", &Pickupable::bc)
      .field("magnetoffset", &Pickupable::magnetoffset)
      .field("art", &Pickupable::art)
      .field("icon", &Pickupable::icon)
      .field("picksound", &Pickupable::picksound)
      .operation("Pick", &Pickupable::Pick);
}

// What is moved, hidden or destroyed is this object, while the touch and activity checks look at
// the component's own. The two can differ when objpos is set.
SceneObject& Pickupable::root() const {
  SceneObject* moved = objpos.get();
  return moved ? *moved : object();
}

void Pickupable::onCreated() {
  // A collider named in the template wins; otherwise the one beside this component is used.
  if (!bc) bc = getComponent<Collider>();
  if (!item) logError(object().path(), ": Pickupable: no item, so nothing to pick up");
  if (SpriteRenderer* shown = icon.get(); shown && item) shown->sprite = item->itemicon;
}

void Pickupable::onActivated() {
  if (!isCoin()) return;
  // The pool gives every coin a size of its own; its pixels stay whole.
  if (SceneObject* shown = art.get()) {
    const Vec2 size = transform().localScale();
    // The art takes the inverse of the coin's scale: at 0.5 it gets 2, and the product is 1. A
    // scale of 0 has no inverse, so 1 stands in.
    shown->transform().setLocalScale({size.x != 0.0f ? 1.0f / size.x : 1.0f, size.y != 0.0f ? 1.0f / size.y : 1.0f});
  }
  startSequence(splashcoinMotor());
}

void Pickupable::onDeactivated() {
  if (!isCoin()) return;
  // After a burst delay has passed splashtime; left so, the next burst would end before its first
  // step. An amount left at 0 would make Pick refuse the coin.
  delay = 0.0f;
  pasttime = 0.0f;
  amount = 1;
}

void Pickupable::onTriggerEnter(Collider& other) {
  if (other.object().compareTag(kPlayerTag)) Pick();
}

Sequence Pickupable::splashcoinMotor() {
  if (Collider* touch = bc.get()) touch->setEnabled(false);
  Random& random = Engine::current().random();
  splashoffset = {random.range(-kSplashSpread, kSplashSpread), random.range(-kSplashSpread, kSplashSpread)};
  // Because of >=, even a splashtime of 0 gives one step. With splashtime and splashspeed at 1,
  // the coin travels about splashoffset in all.
  while (splashtime >= delay) {
    co_await nextStep();
    pasttime = Engine::current().time().fixedDeltaTime;
    root().transform().translate(splashoffset * (splashspeed * pasttime));
    delay += pasttime;
  }
  co_await magnetizeMotor();
}

Sequence Pickupable::magnetizeMotor() {
  // The collider comes back before the wait, so a coin can already be taken while it lies still.
  if (Collider* touch = bc.get()) touch->setEnabled(true);
  co_await waitSeconds(kMagnetDelay);
  for (;;) {
    co_await nextStep();
    // Stage and hero are looked up anew at each step, so nothing held across the wait can go
    // stale.
    const StageControl* stage = StageControl::INSTANCE.get();
    IHero* hero = stage ? stage->hero() : nullptr;
    // Without a hero the magnet waits for one.
    if (!hero) continue;
    Transform& at = root().transform();
    const Vec2 target = hero->heroTransform().position() + magnetoffset;
    const Vec2 way = target - at.position();
    const float reach = kMagnetSpeed * Engine::current().time().fixedDeltaTime;
    const float distance = std::sqrt(way.sqrLength());
    // With steps of 0.02 s reach is 0.44: from 2 units away the coin covers 0.22 of the way, and
    // from 0.3 it lands on the target instead of overshooting. A distance of 0 also takes the
    // first branch, so nothing is divided by zero.
    at.setPosition(distance <= reach ? target : at.position() + way * (reach / distance));
  }
}

void Pickupable::Pick() {
  // Taken already, or back in its pool (which sets a coin's amount back).
  if (amount == 0 || !object().activeInHierarchy()) return;
  const ItemCls* what = item.get();
  StageControl* stage = StageControl::INSTANCE.get();
  if (!what || !stage) return;
  if (isCoin()) {
    what->Use();
    // Zeroed ahead of setActive(false), because onDeactivated sets amount back to 1; a zero
    // written after that would leave the pooled coin untakeable.
    amount = 0;
    if (picksound >= 0) stage->EvtSoundEffect(picksound);
    root().setActive(false);
    return;
  }
  InventoryControl* inventory = stage->inventory.get();
  if (!inventory) {
    logWarning(object().path(), ": no inventory on this stage to take the item");
    return;
  }
  // A refused item keeps its amount, so a later touch tries again.
  if (!inventory->AddToInventory(item.asset)) {
    stage->ShowInventoryFull();
    return;
  }
  // Taken now, though destroyed only at the end of the frame: a second touch in the
  // same step adds nothing.
  amount = 0;
  const std::string& name = root().name();
  unsigned key = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), key);
  // The whole name has to be a number that fits a byte: "12" is kept as 12, while "12a" and "256"
  // get the warning. The item itself is in the inventory either way.
  if (error == std::errc{} && end == name.data() + name.size() && key <= 255)
    inventory->itempicked.push_back(static_cast<std::uint8_t>(key));
  else
    logWarning(root().path(), ": a placed pickup is named by its placement number; this one will be placed again "
                              "in a continued run");
  stage->EvtSoundEffect(kPickSound);
  if (SpriteAnimation* vfx = inventory->itempickvfx.get()) {
    // Where the item showed, not at its feet.
    const SpriteRenderer* shown = icon.get();
    vfx->transform().setPosition(shown ? shown->transform().position() : root().transform().position());
    vfx->object().setActive(true);
    vfx->PlayAnimation(0);
  }
  object().world().destroy(&root());
}

} // namespace duskrun
