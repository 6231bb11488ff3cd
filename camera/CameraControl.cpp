/*
 * Drives the rig's transform and the camera's view size from a few shared settings. Outside calls
 * write the settings and onLateUpdate acts on them once a frame, first the size, then either the
 * locked point or the hero's goal from followGoal. ChangeCameraPerspective lets the view drift to
 * its new state, while fastsetSize, fastsetCamera and IniPerspective write the size at once. The
 * shake calls are passed on to the ShakeCamera and do nothing when there is none.
 */
#include "camera/CameraControl.h"

#include "camera/ResetCameraCombat.h"
#include "camera/ShakeCamera.h"
#include "combat/IHero.h"
#include "combat/StageLink.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "save/mCamera.h"

#include <algorithm>
#include <cmath>

namespace duskrun {

DUSKRUN_COMPONENT(CameraControl) {
  type.field("shakecamera", &CameraControl::shakecamera)
      .field("maincamera", &CameraControl::maincamera)
      .field("target", &CameraControl::target)
      .field("smooth", &CameraControl::smooth)
      .field("vclampX", &CameraControl::vclampX)
      .field("vclampY", &CameraControl::vclampY)
      .field("voffset", &CameraControl::voffset)
      .field("lockcamera", &CameraControl::lockcamera)
      .field("onviewing", &CameraControl::onviewing)
      .field("cam_size", &CameraControl::cam_size)
      .field("lockposition", &CameraControl::lockposition)
      .field("velocity", &CameraControl::velocity)
      .operation("fastsetSize", &CameraControl::fastsetSize);
}

DUSKRUN_RECORD(ResetCameraCombat) {
  type.field("size", &ResetCameraCombat::size)
      .field("smooth", &ResetCameraCombat::smooth)
      .field("vclampX", &ResetCameraCombat::vclampX)
      .field("vclampY", &ResetCameraCombat::vclampY)
      .field("voffset", &ResetCameraCombat::voffset);
}

// Handles that are already set are kept. The shaker is looked up first because the camera is then
// taken from its object. A cam_size of zero or less adopts the camera's own size, or onLateUpdate
// would shrink the view towards it.
void CameraControl::onCreated() {
  if (!shakecamera) shakecamera = object().getComponentInChildren<ShakeCamera>();
  if (!maincamera) maincamera = shakecamera ? shakecamera->getComponent<Camera>() : object().getComponentInChildren<Camera>();
  if (maincamera && cam_size <= 0.0f) cam_size = maincamera->orthographicSize;
  transform().setDepth(-10.0f);
}

// Returns false and leaves goal untouched while no hero is linked. Each clamp needs its x no
// greater than its y, as std::clamp is undefined otherwise.
bool CameraControl::followGoal(Vec3& goal) const {
  const StageLink& link = StageLink::instance();
  IHero* hero = link.hero ? link.hero() : nullptr;
  if (!hero) return false;
  const Vec2 at = hero->heroTransform().position();
  const float facing = hero->facing();
  // The offset is added after the clamp, so the goal can pass the limits by that much. With x
  // limits -10 to 40, an offset of 3 and the hero at 50, it is 43 facing right (1) and 37 facing
  // left (-1).
  goal = {std::clamp(at.x, vclampX.x, vclampX.y) + voffset.x * facing,
          std::clamp(at.y, vclampY.x, vclampY.y) + voffset.y, -10.0f};
  return true;
}

void CameraControl::onLateUpdate() {
  const float dt = Engine::current().time().deltaTime;
  if (Camera* camera = maincamera.get(); camera && camera->orthographicSize != cam_size) {
    // Two units a second: at a dt of 0.02 a size of 5.0 bound for 5.1 goes to 5.04, then 5.08,
    // then lands on 5.1 because the gap left is within a step. Without that snap it would swing
    // about the goal.
    const float step = 2.0f * dt;
    const float gap = cam_size - camera->orthographicSize;
    camera->orthographicSize = std::fabs(gap) <= step ? cam_size : camera->orthographicSize + (gap > 0 ? step : -step);
  }
  // Placed after the size easing, so viewing holds the rig still but not the zoom.
  if (onviewing) return;
  const Vec2 rig = transform().position();
  if (lockcamera) {
    // A lock position of exactly zero counts as none: the rig stays where it is.
    if (lockposition.x == 0.0f && lockposition.y == 0.0f) return;
    if (Vec2::distance(rig, lockposition) < 0.00001f) return;
    target = {lockposition.x, lockposition.y, -10.0f};
    // Here smooth is a speed in units per second, so 5 at a dt of 0.02 moves the rig at most 0.1.
    // When following, it scales the smoothing time instead.
    transform().setPosition(moveTowards(rig, lockposition, smooth * dt));
    transform().setDepth(-10.0f);
    return;
  }
  if (!followGoal(target)) return;
  const float time = smooth * dt;
  // velocity carries each axis's speed from one frame to the next, so the smoothing depends on
  // nothing else writing it.
  transform().setPosition({smoothDamp(rig.x, target.x, velocity.x, time, dt),
                           smoothDamp(rig.y, target.y, velocity.y, time, dt)});
  transform().setDepth(-10.0f);
}

void CameraControl::ChangeCameraPerspective(float size, float changesmooth, bool lock, std::optional<Vec2> lockAt,
                                            std::optional<Vec2> clampx, std::optional<Vec2> clampy,
                                            std::optional<Vec2> offset) {
  // A zero vector counts as not given, so clamps and offset cannot be set to zero through this
  // call. lockAt is taken as it comes, zero included.
  auto given = [](const std::optional<Vec2>& v) { return v && (v->x != 0.0f || v->y != 0.0f); };
  cam_size = size;
  lockcamera = lock;
  smooth = changesmooth;
  if (lockAt) lockposition = *lockAt;
  if (given(clampx)) vclampX = *clampx;
  if (given(clampy)) vclampY = *clampy;
  if (given(offset)) voffset = *offset;
}

// Both values are written so that onLateUpdate finds no gap to ease.
void CameraControl::fastsetSize(float size) {
  cam_size = size;
  if (maincamera) maincamera->orthographicSize = size;
}

} // namespace duskrun

namespace duskrun {

// Takes the preset's values as they are, zeros included, unlike ChangeCameraPerspective. The lock
// and the rig's position are left alone.
void CameraControl::fastsetCamera(const ResetCameraCombat& rcam) {
  fastsetSize(rcam.size);
  smooth = rcam.smooth;
  vclampX = rcam.vclampX;
  vclampY = rcam.vclampY;
  voffset = rcam.voffset;
}

void CameraControl::IniPerspective(const mCamera& rec) {
  transform().setPosition({rec.posx, rec.posy});
  transform().setDepth(-10.0f);
  fastsetSize(rec.size);
  smooth = rec.smooth;
  vclampX = {rec.minx, rec.maxx};
  vclampY = {rec.miny, rec.maxy};
  voffset = {rec.offsetx, rec.offsety};
  lockcamera = rec.lockcam;
  // A locked camera starts on its lock point, overriding the saved position set above; otherwise
  // lockposition keeps its old value, which following does not read.
  if (lockcamera) {
    lockposition = {rec.lockposx, rec.lockposy};
    transform().setPosition(lockposition);
    transform().setDepth(-10.0f);
  }
}

void CameraControl::setShakeCurve(const AnimationCurve& curve) {
  if (ShakeCamera* shaker = shakecamera.get()) shaker->SetShakeCurve(curve);
}

void CameraControl::startShake(float duration, int opt) {
  ShakeCamera* shaker = shakecamera.get();
  if (!shaker) return;
  if (opt == 0) shaker->StartShakingScreen(duration);
  else if (opt == 1) shaker->InterruptShaking(duration);
}

void CameraControl::stopShake() {
  if (ShakeCamera* shaker = shakecamera.get()) shaker->StopShake();
}

void CameraControl::onDeactivated() { stopShake(); }

} // namespace duskrun
