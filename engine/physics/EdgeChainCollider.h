#pragma once
// Terrain: a line of connected segments through `points` (object space, offset
// added). Bodies meet it from the left of its direction: ground runs left to right,
// a ceiling right to left, the outline of a solid clockwise. Each joint knows its
// neighbours, so a body sliding along never catches on a seam; the two ends know
// theirs through the ghost points, so pieces laid end to end are as smooth as one
// chain (without ghosts, each end continues its first or last segment straight on).
// `oneSided` off makes plain two-sided segments instead (walls seen from both sides;
// these can catch at seams).
#include "engine/physics/Collider.h"

#include <optional>
#include <vector>

namespace duskrun {

class EdgeChainCollider : public Collider {
public:
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(const std::vector<Vec2>& points);
  // Closes the chain back to its first point.
  bool loop() const { return loop_; }
  void setLoop(bool loop);
  bool oneSided() const { return oneSided_; }
  void setOneSided(bool oneSided);
  // The point before the first and after the last: the neighbouring piece's.
  std::optional<Vec2> previousGhost() const { return previousGhost_; }
  void setPreviousGhost(std::optional<Vec2> point);
  std::optional<Vec2> nextGhost() const { return nextGhost_; }
  void setNextGhost(std::optional<Vec2> point);

  void describe(std::vector<ColliderShape>& out) const override;

private:
  std::vector<Vec2> points_;
  bool loop_ = false;
  bool oneSided_ = true;
  std::optional<Vec2> previousGhost_;
  std::optional<Vec2> nextGhost_;
};

} // namespace duskrun
