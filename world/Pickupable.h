#pragma once
// An item lying in the stage. Coins are pooled: a coin bursts out of what dropped it
// in a random direction (it cannot be taken meanwhile), waits a moment, then flies to
// the hero like a magnet and is banked on touch, going back to its pool. Other items
// (supplies, quest items) are placed at the stage's start and go into the inventory
// on touch; with the inventory full they stay, and the hero is told.
#include "engine/assets/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "stage/ItemCls.h"

#include <string_view>

namespace duskrun {

class Collider;
class SpriteRenderer;

class Pickupable : public Component {
public:
  // The tag of what takes a pickup by touching it.
  static constexpr std::string_view kPlayerTag = "Player";
  static constexpr int kPickSound = 22;
  static constexpr float kMagnetSpeed = 22.0f;
  static constexpr float kMagnetDelay = 0.25f;
  static constexpr float kSplashSpread = 1.5f;

  AssetRef<ItemCls> item;
  // 1 while it can be taken, 0 once it is.
  int amount = 1;
  // What the burst and the magnet move; its own object when the template leaves it out.
  Handle<SceneObject> objpos;
  float delay = 0.0f;
  float pasttime = 0.0f;
  float splashtime = 1.0f;
  float splashspeed = 1.0f;
  Vec2 splashoffset{};
  bool magnetize = false;
  // The collider the hero touches; off during a coin's burst.
  Handle<Collider> bc;
  // A coin homes in on this point of the hero (its feet are its position).
  Vec2 magnetoffset{};
  // The coin's art, kept at whole pixels whatever size the pool gives the coin.
  Handle<SceneObject> art;
  // Shows the item's icon where it lies (not coins: they spin their own art).
  Handle<SpriteRenderer> icon;
  // Played when a coin is banked; -1 none.
  int picksound = -1;

  bool isCoin() const { return item && item->categories == ItemCategories::Coin; }

  void onCreated() override;
  void onActivated() override;
  void onDeactivated() override;
  void onTriggerEnter(Collider& other) override;

  void Pick();

private:
  SceneObject& root() const;
  Sequence splashcoinMotor();
  Sequence magnetizeMotor();
};

} // namespace duskrun
