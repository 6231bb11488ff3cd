#pragma once
// A standing dummy for trying attacks in the sandbox: takes every hit, flashes, and
// shows above itself what the last hit dealt and the total so far.
#include "combat/IDamage.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace duskrun {

class RectTransform;
class SpriteAnimation;
class SpriteRenderer;
class UIText;

class TrainingTarget : public Component, public IDamage {
public:
  Handle<SpriteRenderer> body;
  Handle<UIText> label;
  // The spark shown where each blow lands, replayed from its first frame on every hit.
  Handle<SpriteAnimation> hitvfx;
  // How far (half width, half height) a spark may land from where the template put
  // it, so a flurry of blows does not stack every spark on one pixel. (0, 0) pins it.
  Vec2 sparkspread{};
  float flashtime = 0.1f;
  // Height of the label above the dummy's feet, world units.
  float labelheight = 3.0f;
  float lastdamage = 0.0f;
  float totaldamage = 0.0f;
  int hits = 0;

  void TakenDamage(float damage, int childindex = 0) override;
  void Knock(Vec2 pow, float duration) override;
  void AwakeFromKnock() override {}
  bool CheckIsDash() override { return false; }
  void Hurting() override {}
  void EndFlash();
  void PlayHitSpark();
  void onLateUpdate() override;

private:
  Vec2 sparkHome_{};
  bool sparkHomeKnown_ = false;
};

} // namespace duskrun
