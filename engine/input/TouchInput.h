#pragma once
// Touch fingers: down, move and up callbacks while tracking is enabled, and the
// fingers on the screen. Tracking is counted, so two users enabling it and one
// disabling it leaves it on.
#include "engine/core/Event.h"
#include "engine/input/Finger.h"

#include <array>
#include <vector>

namespace duskrun {

class TouchInput {
public:
  static constexpr int kMaxFingers = 10;
  // The mouse's stand-in finger uses this source id.
  static constexpr long long kMouseFinger = -1000;

  void enableTracking() { ++tracking_; }
  void disableTracking() {
    if (tracking_ > 0) --tracking_;
  }
  bool trackingEnabled() const { return tracking_ > 0; }

  Event<const Finger&> fingerDown;
  Event<const Finger&> fingerMove;
  Event<const Finger&> fingerUp;

  std::vector<const Finger*> activeFingers() const;
  const Finger* findBySource(long long sourceId) const;

  // From the back ends. A down for a finger already down is a move; a move or up of
  // an unknown finger is dropped.
  void down(long long sourceId, Vec2 position, double time);
  void move(long long sourceId, Vec2 position);
  void up(long long sourceId, Vec2 position);
  // Lifts every finger (focus lost, device gone), telling listeners.
  void releaseAll();

private:
  Finger* find(long long sourceId);
  std::array<Finger, kMaxFingers> fingers_{};
  int tracking_ = 0;
};

} // namespace duskrun
