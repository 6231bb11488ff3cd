/*
 * Runs a shake as a sequence that waits for a step, moves the object by a random offset and
 * repeats until the duration is over. The two starting calls differ only in how they treat a shake
 * under way, and shake_ names the sequence that can be stopped.
 */
#include "camera/ShakeCamera.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "manager/AccessSettings.h"

#include <cmath>

namespace duskrun {

DUSKRUN_COMPONENT(ShakeCamera) {
  type.field("duration", &ShakeCamera::duration)
      .field("shakecurve", &ShakeCamera::shakecurve)
      .field("elapedTime", &ShakeCamera::elapedTime)
      .field("strength", &ShakeCamera::strength)
      .field("onshaking", &ShakeCamera::onshaking)
      .operation("StartShakingScreen", &ShakeCamera::StartShakingScreen)
      .operation("InterruptShaking", &ShakeCamera::InterruptShaking)
      .operation("StopShake", &ShakeCamera::StopShake);
}

namespace {

// A point inside the unit sphere, by rejection so every point is as likely.
Vec3 insideUnitSphere(Random& random) {
  // The ball fills about 52 percent of the cube, so a point takes about two tries on average.
  for (;;) {
    const Vec3 p{random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f)};
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
  }
}

} // namespace

void ShakeCamera::StartShakingScreen(float newduration) {
  if (onshaking) return;
  onshaking = true;
  shake_ = startSequence(GetShake(newduration));
}

void ShakeCamera::InterruptShaking(float newduration) {
  // The old sequence must go first, since both would advance the same elapedTime and move the same
  // transform.
  stopSequence(shake_);
  onshaking = true;
  shake_ = startSequence(GetShake(newduration));
}

void ShakeCamera::StopShake() { stopSequence(shake_); }

Sequence ShakeCamera::GetShake(float newduration) {
  elapedTime = 0.0f;
  duration = newduration;
  // Offsets are taken from this resting point, not from the last offset, so they do not add up
  // during a shake.
  const Vec2 start = transform().localPosition();
  const float startDepth = transform().localDepth();
  Random& random = Engine::current().random();
  // Time is added after the test, so the last step can pass the end: 0.05 seconds at steps of 0.02
  // reads the curve at 0.4, 0.8 and 1.2. A duration of zero or less skips straight to the reset.
  while (elapedTime < duration) {
    co_await nextStep();
    elapedTime += Engine::current().time().fixedDeltaTime;
    // The player may ask for a gentler camera, down to none at all.
    strength = shakecurve.evaluate(duration > 0.0f ? elapedTime / duration : 1.0f) * AccessSettings::shake();
    const Vec3 offset = insideUnitSphere(random);
    transform().setLocalPosition({start.x + offset.x * strength, start.y + offset.y * strength});
    transform().setLocalDepth(startDepth + offset.z * strength);
  }
  onshaking = false;
  // Back to the rig's own centre rather than to start, which after an interruption may itself be
  // an offset.
  transform().setLocalPosition({});
  transform().setLocalDepth(0.0f);
}

} // namespace duskrun
