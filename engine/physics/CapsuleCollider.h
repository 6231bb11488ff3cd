#pragma once
// A box with round ends: `size` is the whole extent, the ends are half circles
// across the narrow side. A capsule no longer than it is wide is a circle.
#include "engine/physics/Collider.h"

namespace duskrun {

enum class CapsuleDirection { Vertical, Horizontal };

class CapsuleCollider : public Collider {
public:
  Vec2 size() const { return size_; }
  void setSize(Vec2 size);
  CapsuleDirection direction() const { return direction_; }
  void setDirection(CapsuleDirection direction);

  void describe(std::vector<ColliderShape>& out) const override;

private:
  Vec2 size_{0.5f, 1.0f};
  CapsuleDirection direction_ = CapsuleDirection::Vertical;
};

} // namespace duskrun
