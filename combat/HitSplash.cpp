#include "combat/HitSplash.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"

namespace duskrun {

DUSKRUN_COMPONENT(HitSplash) {
  type.field("spr", &HitSplash::spr)
      .field("hitmaterial", &HitSplash::hitmaterial)
      .field("originalmaterial", &HitSplash::originalmaterial)
      .field("duration", &HitSplash::duration)
      .field("isplaying", &HitSplash::isplaying)
      .operation("EvtSplash", &HitSplash::EvtSplash)
      .operation("resetsplash", &HitSplash::resetsplash)
      .operation("endsplash", &HitSplash::endsplash);
}

void HitSplash::onCreated() {
  if (!spr) spr = object().getComponent<SpriteRenderer>();
  // Left empty, the fighter's own look is whatever it starts with.
  SpriteRenderer* renderer = spr.get();
  if (!originalmaterial && renderer && renderer->material && !renderer->material->flash)
    originalmaterial = renderer->material;
}

void HitSplash::onDeactivated() {
  // The engine stops the flash right after this; without this it would stay white.
  if (isplaying) resetsplash();
  isplaying = false;
}

void HitSplash::EvtSplash() {
  // A fighter switched off (dead, back in its pool) has nothing to flash.
  if (isplaying || !isActiveAndEnabled()) return;
  if (!spr) {
    if (!warned_) {
      warned_ = true;
      logWarning("\"", object().path(), "\": a hit flash without a sprite renderer to flash");
    }
    return;
  }
  splash_ = startSequence(splashing());
}

void HitSplash::endsplash() {
  if (!isplaying) return;
  stopSequence(splash_);
  resetsplash();
  isplaying = false;
}

Sequence HitSplash::splashing() {
  isplaying = true;
  if (SpriteRenderer* renderer = spr.get()) {
    if (hitmaterial) renderer->setMaterial(hitmaterial);
    else renderer->setFlash(true);
  }
  co_await waitSeconds(duration);
  resetsplash();
  isplaying = false;
}

void HitSplash::resetsplash() {
  SpriteRenderer* renderer = spr.get();
  if (!renderer) return;
  renderer->setFlash(false);
  renderer->setMaterial(originalmaterial);
}

} // namespace duskrun
