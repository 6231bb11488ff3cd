#include "world/TrainingTarget.h"

#include "combat/SpriteAnimation.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "stage/StageControl.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace duskrun {

DUSKRUN_COMPONENT(TrainingTarget) {
  type.field("body", &TrainingTarget::body)
      .field("label", &TrainingTarget::label)
      .field("hitvfx", &TrainingTarget::hitvfx)
      .field("sparkspread", &TrainingTarget::sparkspread)
      .field("idlesprite", &TrainingTarget::idlesprite)
      .field("hitsprite", &TrainingTarget::hitsprite)
      .field("swingsprite", &TrainingTarget::swingsprite)
      .field("strikeback", &TrainingTarget::strikeback)
      .field("strikedelay", &TrainingTarget::strikedelay)
      .field("strikecooldown", &TrainingTarget::strikecooldown)
      .field("strikeoffset", &TrainingTarget::strikeoffset)
      .field("strikesize", &TrainingTarget::strikesize)
      .field("strikelayer", &TrainingTarget::strikelayer)
      .field("strikesound", &TrainingTarget::strikesound)
      .field("flashtime", &TrainingTarget::flashtime)
      .field("labelheight", &TrainingTarget::labelheight)
      .field("lastdamage", &TrainingTarget::lastdamage)
      .field("totaldamage", &TrainingTarget::totaldamage)
      .field("hits", &TrainingTarget::hits)
      .operation("EndFlash", &TrainingTarget::EndFlash)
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
    std::snprintf(line, sizeof line, "-%g  (%g)", std::round(damage * 10.0f) / 10.0f,
                  std::round(totaldamage * 10.0f) / 10.0f);
    text->text = line;
  }
  if (SpriteRenderer* sprite = body.get()) {
    sprite->setFlash(true);
    cancelScheduled("EndFlash");
    schedule("EndFlash", flashtime);
  }
  if (!isScheduled("EndSwing")) pose(hitsprite);
  PlayHitSpark();
  // Struck by the hero, as an enemy would be: the combo counter counts it.
  if (StageControl* stage = StageControl::INSTANCE.get()) stage->PlayerAttackCount();
  if (strikeback > 0.0f && !striking_) {
    striking_ = true;
    schedule("StrikeBack", strikedelay);
  }
}

void TrainingTarget::pose(const SpriteRef& sprite) {
  if (SpriteRenderer* renderer = body.get(); renderer && sprite) renderer->sprite = sprite;
}

void TrainingTarget::StrikeBack() {
  pose(swingsprite);
  schedule("EndSwing", 0.25f);
  schedule("ReadyToStrike", strikecooldown);
  if (strikesound >= 0)
    if (StageControl* stage = StageControl::INSTANCE.get()) stage->EvtSoundEffect(strikesound);
  const Vec2 at = transform().position() + strikeoffset;
  Physics::overlapBoxAll(at, strikesize, 0.0f, struck_, strikelayer.value, false);
  // One swing, one blow to each fighter, however many colliders of it the box meets.
  std::vector<IDamage*> hit;
  for (Collider* collider : struck_) {
    if (&collider->object() == &object()) continue;
    IDamage* target = collider->object().getComponent<IDamage>();
    if (!target || std::find(hit.begin(), hit.end(), target) != hit.end()) continue;
    hit.push_back(target);
    // A dash slips through the swing, as it does every blow.
    if (!target->CheckIsDash()) target->TakenDamage(strikeback, 0);
  }
}

void TrainingTarget::EndSwing() { pose(idlesprite); }

void TrainingTarget::PlayHitSpark() {
  SpriteAnimation* spark = hitvfx.get();
  if (!spark || !spark->isActiveAndEnabled()) return;
  // Through the engine's seeded source, so headless runs place every spark the same.
  Random& random = Engine::current().random();
  Transform& at = spark->transform();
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

void TrainingTarget::EndFlash() {
  if (SpriteRenderer* sprite = body.get()) sprite->setFlash(false);
  if (!isScheduled("EndSwing")) pose(idlesprite);
}

void TrainingTarget::onLateUpdate() {
  UIText* text = label.get();
  const Camera* camera = Camera::main();
  if (!text || !camera) return;
  auto* rect = text->getComponent<RectTransform>();
  if (!rect) return;
  const Vec2 at = transform().position();
  const Vec2 screen = camera->worldToScreen({at.x, at.y + labelheight});
  // Reference pixels from the top-left, to canvas units from the bottom-left.
  rect->anchoredPosition = {screen.x, 720.0f - screen.y};
}

} // namespace duskrun
