#pragma once
// The switch into and out of the upgrade view: seven panels and buttons slide (per
// physics step), the camera zooms onto the heroes (per frame), the keys change over
// and the hero figures wake or go quiet.
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"

#include <utility>
#include <vector>

namespace duskrun {

class Camera;
class HomeManager;
class RectTransform;

// One piece that slides when the view opens and closes: where it goes each way and
// how fast (canvas units a second).
struct UpgradeSlide {
  Handle<RectTransform> element;
  Vec2 open{};
  float openspeed = 1000.0f;
  Vec2 closed{};
  float closedspeed = 1000.0f;
};

class HomeUpgradeView {
public:
  explicit HomeUpgradeView(HomeManager& home) : home_(home) {}
  HomeUpgradeView(const HomeUpgradeView&) = delete;
  HomeUpgradeView& operator=(const HomeUpgradeView&) = delete;

  std::vector<UpgradeSlide> slides;
  // Where the camera goes for the view and back (size, then centre).
  float upgradesize = 4.0f;
  Vec2 upgradepos{-3.33f, -0.25f};
  float homesize = 5.0f;
  Vec2 homepos{0.0f, 0.0f};
  // How far the zoom moves the size and the centre each frame.
  float zoomspeed = 0.05f;
  float zoommove = 0.2f;

  void OpenUpgrade();
  void ResetBtnHeroes();
  // Moves the element's anchored position towards `to` by at most speed x step time
  // each physics step, ending within 1e-5.
  static Sequence slide(Handle<RectTransform> element, Vec2 to, float speed);
  // Starts one on the home screen, replacing the element's running slide, so two never
  // pull one piece two ways.
  void slideTo(const Handle<RectTransform>& element, Vec2 to, float speed);
  Sequence zoom(Handle<Camera> camera, float size, Vec2 at);

private:
  void lockButtons(bool locked);
  HomeManager& home_;
  std::vector<std::pair<const RectTransform*, SequenceId>> running_;
  SequenceId zoom_ = 0;
};

} // namespace duskrun
