#pragma once
// What the layers below the stage (combat, camera) ask of the running stage. The
// stage sits above them, so it fills these in when it is linked into the program;
// without a stage, or with none running, they answer nothing. This is the one way a
// lower folder reaches a higher one: a link the higher layer fills.

namespace duskrun {

class Collider;
class IHero;

struct StageLink {
  // The stage's hero, on foot or riding; null with no stage or no hero.
  IHero* (*hero)() = nullptr;
  // The next enemy of the riding hero's last scan, taken by a wrapping cursor.
  Collider* (*nextHomingTarget)() = nullptr;
  // The stage's boss fight is on (from boss start-up to victory).
  bool (*bossFight)() = nullptr;

  static StageLink& instance() {
    static StageLink link;
    return link;
  }
};

} // namespace duskrun
