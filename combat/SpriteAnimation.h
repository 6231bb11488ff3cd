#pragma once
// A frame-by-frame sprite sequence for the small effects that are not worth an
// animator: hit sparks, explosions, switch lights, captions, the hero on the upgrade
// screen. Plays on the object's sprite renderer or on a UI image, optionally looping,
// spinning and drifting between random points, and can play a sound as it starts.
//
// Effects with `playonstart` start over from their first frame whenever they come
// into view and stop when they leave it, so a pooled spark replays by being shown.
#include "engine/anim/SpriteSheet.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace duskrun {

class SpriteRenderer;
class UIImage;

class SpriteAnimation : public Component {
public:
  // What plays when it starts by itself ("playType" in templates): 0 the sprite
  // renderer, 1 the UI image.
  int type = 0;
  Handle<SpriteRenderer> spr;
  // Put back whenever the effect comes into view, before it starts.
  SpriteRef originalClip;
  std::vector<SpriteRef> spriteClips;
  float waitstart = 0.0f;
  // Seconds each frame shows.
  float duration = 0.1f;
  // Extra pause on the last frame before a loop starts again.
  float refreshduration = 0.0f;
  int spriteIndex = 0;
  int maxIndex = 0;
  bool playonstart = true;
  bool loop = true;
  // Frames and spin stop for good once the stage's boss fight runs (the renderer only).
  bool stoponboss = false;
  Handle<UIImage> img;
  // A frame sequence is running.
  bool isplaying = false;
  bool rotate = false;
  // Degrees per second about z.
  float rotatespeed = 0.0f;
  bool floating = false;
  // Share of the remaining way to the drift target covered per second.
  float floatingspeed = 0.0f;
  std::vector<float> floatingduration;
  // Local points the drift picks its targets from.
  std::vector<Vec2> floatingpos;
  // Played once per start, after `waitstart`; -1 for none.
  std::int8_t soundindex = -1;
  float waitplaysound = 0.0f;
  std::string remark;
  Vec2 floatingtarget{};

  void onCreated() override;
  void onActivated() override;
  void onDeactivated() override;
  void onDestroyed() override;
  void onBecameVisible() override;
  void onBecameInvisible() override;

  // Stops everything it runs, then starts the frames of `playType` (0 renderer,
  // 1 image, anything else no frames) and the spin and drift it is set up for.
  void PlayAnimation(int playType = 0);
  // New frames from the first one; a running sequence carries on with them.
  void InitAnimation(std::vector<SpriteRef> frames, bool isloop = true, bool isrotate = false,
                     bool isfloating = false);
  void StopSpriteAnimate();
  void SetRotateSpeed(float speed) { rotatespeed = speed; }
  void EvtSoundEffect();
  void EvtSoundCustom(int index);

  // Start only the frame sequence of one target, without stopping anything (captions
  // driven by the stage). A frame sequence already running is left alone.
  void StartAnimate();
  void StartAnimateImage();

  // The frame sequences themselves; they must run on this component.
  Sequence animate();
  Sequence animateImage();

private:
  void start(int playType);
  void startFrames(bool image);
  Sequence frames(bool image);
  Sequence delayedSound(float delay);
  Sequence spin();
  Sequence floatTargets();
  Sequence floatMove();
  // Waits until `deadline` + `seconds` on the effect's own clock, so frame times do not
  // creep by the rounding of every single wait to whole frames.
  Sequence waitOnClock(double& deadline, double seconds);
  void show(const SpriteRef& frame, bool image);
  bool bossFightStops() const;
  void stopEverything();

  SequenceId frames_ = 0;
  SequenceId spin_ = 0;
  SequenceId floatTargets_ = 0;
  SequenceId floatMove_ = 0;
  bool warnedTarget_ = false;
};

} // namespace duskrun
