#pragma once
// Shakes the camera's own object (a child of the rig) by random offsets whose size a
// curve gives over the shake's normalised time. Runs at physics steps on the child,
// so the rig's follow and the shake never write the same transform.
#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

namespace duskrun {

class ShakeCamera : public Component {
public:
  float duration = 0.0f;
  AnimationCurve shakecurve;
  float elapedTime = 0.0f;
  float strength = 0.0f;
  bool onshaking = false;

  // Ignored while a shake runs.
  void StartShakingScreen(float newduration = 1.0f);
  // Replaces a running shake, starting from where the camera is now.
  void InterruptShaking(float newduration = 1.0f);
  // Stops where it is: the camera keeps its last offset and onshaking stays set.
  void StopShake();
  void SetShakeCurve(const AnimationCurve& curve) { shakecurve = curve; }
  Sequence GetShake(float newduration = 1.0f);

private:
  SequenceId shake_ = 0;
};

} // namespace duskrun
