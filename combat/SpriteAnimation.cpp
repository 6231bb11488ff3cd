#include "combat/SpriteAnimation.h"

#include "combat/StageLink.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UIImageFrame.h"
#include "manager/AudioManager.h"
#include "manager/GameManager.h"

#include <algorithm>
#include <utility>

namespace duskrun {

DUSKRUN_COMPONENT(SpriteAnimation) {
  // "playType" in templates, where "type" names the component.
  type.field("playType", &SpriteAnimation::type)
      .field("spr", &SpriteAnimation::spr)
      .field("originalClip", &SpriteAnimation::originalClip)
      .field("spriteClips", &SpriteAnimation::spriteClips)
      .field("waitstart", &SpriteAnimation::waitstart)
      .field("duration", &SpriteAnimation::duration)
      .field("refreshduration", &SpriteAnimation::refreshduration)
      .field("spriteIndex", &SpriteAnimation::spriteIndex)
      .field("maxIndex", &SpriteAnimation::maxIndex)
      .field("playonstart", &SpriteAnimation::playonstart)
      .field("loop", &SpriteAnimation::loop)
      .field("stoponboss", &SpriteAnimation::stoponboss)
      .field("img", &SpriteAnimation::img)
      .field("isplaying", &SpriteAnimation::isplaying)
      .field("rotate", &SpriteAnimation::rotate)
      .field("rotatespeed", &SpriteAnimation::rotatespeed)
      .field("floating", &SpriteAnimation::floating)
      .field("floatingspeed", &SpriteAnimation::floatingspeed)
      .field("floatingduration", &SpriteAnimation::floatingduration)
      .field("floatingpos", &SpriteAnimation::floatingpos)
      .field("soundindex", &SpriteAnimation::soundindex)
      .field("waitplaysound", &SpriteAnimation::waitplaysound)
      .field("remark", &SpriteAnimation::remark)
      .field("floatingtarget", &SpriteAnimation::floatingtarget)
      .operation("PlayAnimation", &SpriteAnimation::PlayAnimation)
      .operation("StopSpriteAnimate", &SpriteAnimation::StopSpriteAnimate)
      .operation("SetRotateSpeed", &SpriteAnimation::SetRotateSpeed)
      .operation("EvtSoundEffect", &SpriteAnimation::EvtSoundEffect)
      .operation("EvtSoundCustom", &SpriteAnimation::EvtSoundCustom)
      .operation("animate", &SpriteAnimation::StartAnimate)
      .operation("animateImage", &SpriteAnimation::StartAnimateImage);
}

namespace {

// A wake-up this close before its time counts as on time: frame clocks add up in
// floating point and would otherwise hold a frame one render frame too long.
constexpr double kClockSlack = 1e-4;

} // namespace

void SpriteAnimation::onCreated() {
  if (!spr) spr = object().getComponent<SpriteRenderer>();
  if (!img) img = object().getComponent<UIImage>();
  // A renderer with nothing to show is never in view, so an effect waiting to be seen
  // would wait for ever: give it its resting picture, or else its first frame.
  SpriteRenderer* renderer = spr.get();
  if (playonstart && type == 0 && renderer && !renderer->sprite) {
    if (originalClip) renderer->sprite = originalClip;
    else if (!spriteClips.empty()) renderer->sprite = spriteClips.front();
  }
}

void SpriteAnimation::onActivated() {
  // Images are not told about cameras; an image effect on an object without a
  // renderer is in view for as long as it is on.
  if (!object().getComponent<Renderer>()) onBecameVisible();
}

void SpriteAnimation::onDeactivated() {
  // The engine stops the sequences right after this.
  isplaying = false;
  frames_ = spin_ = floatTargets_ = floatMove_ = 0;
}

void SpriteAnimation::onDestroyed() { isplaying = false; }

void SpriteAnimation::onBecameVisible() {
  if (originalClip) show(originalClip, type == 1);
  if (playonstart && isActiveAndEnabled()) start(type);
}

void SpriteAnimation::onBecameInvisible() { StopSpriteAnimate(); }

void SpriteAnimation::PlayAnimation(int playType) {
  stopEverything();
  if (!isActiveAndEnabled()) {
    logWarning("\"", object().path(), "\": an effect cannot play while it is switched off");
    return;
  }
  start(playType);
}

void SpriteAnimation::InitAnimation(std::vector<SpriteRef> newFrames, bool isloop, bool isrotate, bool isfloating) {
  spriteClips = std::move(newFrames);
  spriteIndex = 0;
  maxIndex = static_cast<int>(spriteClips.size());
  loop = isloop;
  rotate = isrotate;
  floating = isfloating;
}

void SpriteAnimation::StopSpriteAnimate() {
  stopEverything();
  isplaying = false;
}

void SpriteAnimation::stopEverything() {
  stopAllSequences();
  frames_ = spin_ = floatTargets_ = floatMove_ = 0;
  isplaying = false;
}

void SpriteAnimation::EvtSoundEffect() { EvtSoundCustom(soundindex); }

void SpriteAnimation::EvtSoundCustom(int index) {
  if (index < 0) return;
  GameManager* manager = GameManager::INSTANCE.get();
  if (AudioManager* audio = manager ? manager->Audiomanager() : nullptr) audio->PlaySoundEffect(index);
}

void SpriteAnimation::StartAnimate() { startFrames(false); }
void SpriteAnimation::StartAnimateImage() { startFrames(true); }

Sequence SpriteAnimation::animate() { return frames(false); }
Sequence SpriteAnimation::animateImage() { return frames(true); }

void SpriteAnimation::start(int playType) {
  if (playType == 0 || playType == 1) startFrames(playType == 1);
  if (rotate && !isRunning(spin_)) spin_ = startSequence(spin());
  if (floating && !isRunning(floatMove_)) {
    if (floatingpos.empty() || floatingduration.empty()) {
      logError("\"", object().path(), "\": a drifting effect needs target points and target times");
    } else {
      floatTargets_ = startSequence(floatTargets());
      floatMove_ = startSequence(floatMove());
    }
  }
}

void SpriteAnimation::startFrames(bool image) {
  if (!isActiveAndEnabled()) return;
  // Never two frame sequences at once: they would fight over the index.
  if (isRunning(frames_)) return;
  frames_ = startSequence(frames(image));
}

Sequence SpriteAnimation::frames(bool image) {
  spriteIndex = 0;
  maxIndex = static_cast<int>(spriteClips.size());
  isplaying = true;
  double clock = Engine::current().time().time;
  if (waitstart > 0.0f) co_await waitOnClock(clock, waitstart);
  if (soundindex >= 0) {
    if (waitplaysound > 0.0f) startSequence(delayedSound(waitplaysound));
    else EvtSoundEffect();
  }
  for (;;) {
    // The list may have been swapped by InitAnimation (or by hand) while playing.
    if (spriteClips.empty() || (!image && bossFightStops())) {
      isplaying = false;
      co_return;
    }
    if (spriteIndex < 0 || spriteIndex >= static_cast<int>(spriteClips.size())) spriteIndex = 0;
    show(spriteClips[static_cast<size_t>(spriteIndex)], image);
    ++spriteIndex;
    if (spriteIndex >= maxIndex) {
      if (!loop) {
        isplaying = false;
        co_return;
      }
      spriteIndex = 0;
      co_await waitOnClock(clock, static_cast<double>(refreshduration) + duration);
    } else {
      co_await waitOnClock(clock, duration);
    }
  }
}

Sequence SpriteAnimation::waitOnClock(double& deadline, double seconds) {
  const double now = Engine::current().time().time;
  // Running late (a frame rate below the effect's): carry on from now rather than
  // rushing frames through to catch up.
  deadline = std::max(deadline + std::max(seconds, 0.0), now);
  const double remaining = deadline - now;
  if (remaining > kClockSlack) co_await waitSeconds(static_cast<float>(remaining - kClockSlack));
  else co_await nextFrame();
}

Sequence SpriteAnimation::delayedSound(float delay) {
  co_await waitSeconds(delay);
  EvtSoundEffect();
}

Sequence SpriteAnimation::spin() {
  for (;;) {
    co_await nextStep();
    if (bossFightStops()) co_return;
    Transform& t = transform();
    t.setLocalRotation(t.localRotation() + rotatespeed * Engine::current().time().fixedDeltaTime);
  }
}

Sequence SpriteAnimation::floatTargets() {
  Random& random = Engine::current().random();
  for (;;) {
    floatingtarget = floatingpos[static_cast<size_t>(random.range(0, static_cast<int>(floatingpos.size())))];
    const float hold = floatingduration[static_cast<size_t>(random.range(0, static_cast<int>(floatingduration.size())))];
    co_await waitSeconds(hold);
  }
}

Sequence SpriteAnimation::floatMove() {
  for (;;) {
    co_await nextStep();
    const float share = std::clamp(floatingspeed * Engine::current().time().fixedDeltaTime, 0.0f, 1.0f);
    Transform& t = transform();
    t.setLocalPosition(Vec2::lerp(t.localPosition(), floatingtarget, share));
    t.setLocalDepth(0.0f);
  }
}

void SpriteAnimation::show(const SpriteRef& frame, bool image) {
  // A frame that named nothing was reported when the template loaded; it shows as
  // nothing rather than stopping the effect.
  if (image) {
    if (UIImage* target = img.get()) {
      showFrame(target, frame);
      return;
    }
  } else if (SpriteRenderer* target = spr.get()) {
    target->sprite = frame;
    return;
  }
  if (!warnedTarget_) {
    warnedTarget_ = true;
    logWarning("\"", object().path(), "\": the effect has no ", image ? "UI image" : "sprite renderer",
               " to show its frames on");
  }
}

bool SpriteAnimation::bossFightStops() const {
  if (!stoponboss) return false;
  const StageLink& link = StageLink::instance();
  return link.bossFight && link.bossFight();
}

} // namespace duskrun
