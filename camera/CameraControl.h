#pragma once
// The stage camera's rig: follows the hero with critically damped smoothing inside a
// clamping rectangle and a look-ahead that turns with the hero, or moves straight to
// a locked point, and eases the view size towards the wanted one. Runs after every
// frame's updates, so the hero has already moved.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <optional>

namespace duskrun {

class Camera;
class ShakeCamera;
struct ResetCameraCombat;
struct mCamera;
class AnimationCurve;

class CameraControl : public Component {
public:
  Handle<ShakeCamera> shakecamera;
  Handle<Camera> maincamera;
  Vec3 target{};
  float smooth = 0.2f;
  Vec2 vclampX{-1000.0f, 1000.0f};
  Vec2 vclampY{-1000.0f, 1000.0f};
  Vec2 voffset{};
  bool lockcamera = false;
  bool onviewing = false;
  float cam_size = 0.0f;
  Vec2 lockposition{};
  Vec3 velocity{1.0f, 1.0f, 1.0f};

  void onCreated() override;
  void onLateUpdate() override;

  void ChangeCameraPerspective(float size, float changesmooth = 1.0f, bool lock = false,
                               std::optional<Vec2> lockAt = std::nullopt, std::optional<Vec2> clampx = std::nullopt,
                               std::optional<Vec2> clampy = std::nullopt, std::optional<Vec2> offset = std::nullopt);
  void fastsetSize(float size);
  void fastsetCamera(const ResetCameraCombat& rcam);
  // The camera of a saved run, at once.
  void IniPerspective(const mCamera& rec);
  void setShakeCurve(const AnimationCurve& curve);
  // opt 0 starts a shake unless one runs, opt 1 restarts it; anything else nothing.
  void startShake(float duration, int opt = 0);
  void stopShake();
  void onDeactivated() override;

private:
  bool followGoal(Vec3& goal) const;
};

} // namespace duskrun
