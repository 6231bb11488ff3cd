/*
 * Turns each blow on the dummy into feedback: running totals, a label, a flash, a struck pose, a
 * spark and the stage's combo count, with a coin or a swing back if set up. TakenDamage drives it
 * all; what must happen later is scheduled by name. A swing runs from StrikeBack through EndSwing
 * to ReadyToStrike, and striking_ stays set until that last step. While EndSwing is pending, the
 * swing pose wins over the struck pose. Each late update moves the label to follow the dummy on
 * screen.
 */
#include "world/TrainingTarget.h"

#include "combat/HitSplash.h"
#include "combat/SpriteAnimation.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIText.h"
#include "stage/HitBoxRequest.h"
#include "stage/StageControl.h"

#include <cmath>
#include <cstdio>

namespace duskrun {

DUSKRUN_COMPONENT(TrainingTarget) {
  // The operation names are the strings passed to schedule, cancelScheduled and isScheduled below,
  // so rename them together.
  type.field("body", &TrainingTarget::body)
      .field("hitsplash", &TrainingTarget::hitsplash)
      .field("label", &TrainingTarget::label)
      .field("hitvfx", &TrainingTarget::hitvfx)
      .field("sparkspread", &TrainingTarget::sparkspread)
      .field("idlesprite", &TrainingTarget::idlesprite)
      .field("hitsprite", &TrainingTarget::hitsprite)
      .field("swingsprite", &TrainingTarget::swingsprite)
      .field("strikeback", &TrainingTarget::strikeback)
      .field("strikedelay", &TrainingTarget::strikedelay)
      .field("strikecooldown", &TrainingTarget::strikecooldown)
      .field("strike", &TrainingTarget::strike)
      .field("strikesound", &TrainingTarget::strikesound)
      .field("coinevery", &TrainingTarget::coinevery)
      .field("coinoffset", &TrainingTarget::coinoffset)
      .field("hitposetime", &TrainingTarget::hitposetime)
      .field("labelheight", &TrainingTarget::labelheight)
      .field("lastdamage", &TrainingTarget::lastdamage)
      .field("totaldamage", &TrainingTarget::totaldamage)
      .field("hits", &TrainingTarget::hits)
      .operation("EndHitPose", &TrainingTarget::EndHitPose)
      .operation("StrikeBack", &TrainingTarget::StrikeBack)
      .operation("EndSwing", &TrainingTarget::EndSwing)
      .operation("ReadyToStrike", &TrainingTarget::ReadyToStrike);
}

void TrainingTarget::TakenDamage(float damage, int) {
  lastdamage = damage;
  totaldamage += damage;
  ++hits;
  if (UIText* text = label.get()) {
    char line[64];
    // Rounded to tenths, and %g drops trailing zeros: 12.34 after a total of 30 shows "-12.3
    // (42.3)".
    std::snprintf(line, sizeof line, "-%g  (%g)", std::round(damage * 10.0f) / 10.0f,
                  std::round(totaldamage * 10.0f) / 10.0f);
    text->text = line;
  }
  if (HitSplash* flash = hitsplash.get()) flash->EvtSplash();
  // Restarts the timer, so in a flurry the struck pose lasts until hitposetime after the latest
  // blow.
  cancelScheduled("EndHitPose");
  schedule("EndHitPose", hitposetime);
  if (!isScheduled("EndSwing")) pose(hitsprite);
  PlayHitSpark();
  // Struck by the hero, as an enemy would be: the combo counter counts it.
  if (StageControl* stage = StageControl::INSTANCE.get()) {
    stage->hud.PlayerAttackCount();
    // hits is already raised, so a coinevery of 5 drops on blows 5, 10, 15; the test above 0 also
    // keeps the modulo from dividing by zero.
    if (coinevery > 0 && hits % coinevery == 0) stage->VCoinPooling(transform(), coinoffset);
  }
  // Blows landing during the wait, swing or cooldown queue no second swing. With the defaults the
  // next can be triggered 0.45 + 1.2 = 1.65 seconds after the blow that began this one.
  if (strikeback > 0.0f && !striking_) {
    striking_ = true;
    schedule("StrikeBack", strikedelay);
  }
}

void TrainingTarget::pose(const SpriteRef& sprite) {
  // An unset sprite leaves the current one showing.
  if (SpriteRenderer* renderer = body.get(); renderer && sprite) renderer->sprite = sprite;
}

void TrainingTarget::StrikeBack() {
  pose(swingsprite);
  // Both are scheduled before the stage check, so without a stage the pose still ends and
  // striking_ is still cleared.
  schedule("EndSwing", 0.25f);
  schedule("ReadyToStrike", strikecooldown);
  StageControl* stage = StageControl::INSTANCE.get();
  if (!stage) return;
  if (strikesound >= 0) stage->EvtSoundEffect(strikesound);
  // Every copy of the swing busy: this swing lands nowhere, as an enemy's would.
  stage->pools.EnemyHitBoxPooling(HitBoxRequest::fromAttack(strike, transform(), 1, strikeback));
}

void TrainingTarget::EndSwing() { pose(idlesprite); }

void TrainingTarget::PlayHitSpark() {
  SpriteAnimation* spark = hitvfx.get();
  if (!spark || !spark->isActiveAndEnabled()) return;
  // Through the engine's seeded source, so headless runs place every spark the same.
  Random& random = Engine::current().random();
  Transform& at = spark->transform();
  // The resting place is read once, before the first move; reading it on every hit would add up
  // the offsets and let the spark wander.
  if (!sparkHomeKnown_) {
    sparkHome_ = at.localPosition();
    sparkHomeKnown_ = true;
  }
  at.setLocalPosition({sparkHome_.x + random.range(-sparkspread.x, sparkspread.x),
                       sparkHome_.y + random.range(-sparkspread.y, sparkspread.y)});
  spark->PlayAnimation(0);
}

void TrainingTarget::Knock(Vec2, float) {
  // A dummy stays planted; the flash and the number show the knock landed.
}

void TrainingTarget::EndHitPose() {
  // A blow just before the swing can end its pose mid-swing; EndSwing then restores the idle
  // sprite instead.
  if (!isScheduled("EndSwing")) pose(idlesprite);
}

void TrainingTarget::onLateUpdate() {
  UIText* text = label.get();
  const Camera* camera = Camera::main();
  if (!text || !camera) return;
  auto* rect = text->getComponent<RectTransform>();
  if (!rect) return;
  const Canvas* canvas = text->object().getComponentInParent<Canvas>();
  if (!canvas) return;
  const Vec2 at = transform().position();
  rect->anchoredPosition = canvas->fromReference(camera->worldToScreen({at.x, at.y + labelheight}));
}

} // namespace duskrun
