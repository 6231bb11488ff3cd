#pragma once
// A standing dummy for trying attacks in the sandbox: takes every hit, flashes, and
// shows above itself what the last hit dealt and the total so far. A sparring dummy
// (strikeback above 0) swings back a moment after it is hit, so the hero's damage,
// shield, revive and death can be tried too. It fights as every fighter does: its
// swing is an attack descriptor turned into a hit box from the stage's enemy pool.
#include "combat/EAtk.h"
#include "combat/IDamage.h"
#include "engine/anim/SpriteSheet.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace duskrun {

class HitSplash;
class SpriteAnimation;
class SpriteRenderer;
class UIText;

class TrainingTarget : public Component, public IDamage {
public:
  Handle<SpriteRenderer> body;
  // The white flash of a struck dummy.
  Handle<HitSplash> hitsplash;
  Handle<UIText> label;
  // The spark shown where each blow lands, replayed from its first frame on every hit.
  Handle<SpriteAnimation> hitvfx;
  // How far (half width, half height) a spark may land from where the template put
  // it, so a flurry of blows does not stack every spark on one pixel. (0, 0) pins it.
  Vec2 sparkspread{};
  // Seconds the struck pose shows.
  float hitposetime = 0.1f;
  // Height of the label above the dummy's feet, world units.
  float labelheight = 3.0f;
  // Poses: standing, struck, swinging.
  SpriteRef idlesprite;
  SpriteRef hitsprite;
  SpriteRef swingsprite;
  // Damage of the swing back; 0 never swings.
  float strikeback = 0.0f;
  float strikedelay = 0.45f;
  // Seconds before it can swing again.
  float strikecooldown = 1.2f;
  // The swing: which enemy hit box of the stage's pool, where round the dummy's feet
  // and how big; its damage is strikeback's.
  EAtk strike;
  // Sound effect of the swing; -1 none.
  int strikesound = -1;
  // Every this many blows it drops a coin from the stage's pool, this far above its
  // feet; 0 never.
  int coinevery = 0;
  Vec2 coinoffset{0.0f, 1.5f};
  float lastdamage = 0.0f;
  float totaldamage = 0.0f;
  int hits = 0;

  void TakenDamage(float damage, int childindex = 0) override;
  void Knock(Vec2 pow, float duration) override;
  void AwakeFromKnock() override {}
  bool CheckIsDash() override { return false; }
  void Hurting() override {}
  void EndHitPose();
  void PlayHitSpark();
  void StrikeBack();
  void EndSwing();
  void ReadyToStrike() { striking_ = false; }
  void onLateUpdate() override;

private:
  void pose(const SpriteRef& sprite);
  bool striking_ = false;
  Vec2 sparkHome_{};
  bool sparkHomeKnown_ = false;
};

} // namespace duskrun
