#include "world/TrainingTarget.h"

#include "combat/SpriteAnimation.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIText.h"

#include <cmath>
#include <cstdio>

namespace duskrun {

DUSKRUN_COMPONENT(TrainingTarget) {
  type.field("body", &TrainingTarget::body)
      .field("label", &TrainingTarget::label)
      .field("hitvfx", &TrainingTarget::hitvfx)
      .field("sparkspread", &TrainingTarget::sparkspread)
      .field("flashtime", &TrainingTarget::flashtime)
      .field("labelheight", &TrainingTarget::labelheight)
      .field("lastdamage", &TrainingTarget::lastdamage)
      .field("totaldamage", &TrainingTarget::totaldamage)
      .field("hits", &TrainingTarget::hits)
      .operation("EndFlash", &TrainingTarget::EndFlash);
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
  PlayHitSpark();
}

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
