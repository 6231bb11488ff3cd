#pragma once
// What timed projectiles ask of the running stage. The stage sits above the combat
// layer, so it fills these in when it links; with no stage they answer nothing.

namespace duskrun {

class Collider;
class Transform;

struct StageLink {
  // The on-foot hero, for objects drawn to it.
  Transform* (*heroTransform)() = nullptr;
  // The next enemy of the riding hero's last scan, taken by a wrapping cursor.
  Collider* (*nextHomingTarget)() = nullptr;

  static StageLink& instance() {
    static StageLink link;
    return link;
  }
};

} // namespace duskrun
