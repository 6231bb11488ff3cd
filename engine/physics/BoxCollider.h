#pragma once
// An upright box around its offset, turned and scaled with its object.
#include "engine/physics/Collider.h"

namespace duskrun {

class BoxCollider : public Collider {
public:
  Vec2 size() const { return size_; }
  void setSize(Vec2 size);

  void describe(std::vector<ColliderShape>& out) const override;
  bool redescribe(std::vector<ColliderShape>& shapes) const override;

private:
  Vec2 size_{1.0f, 1.0f};
};

} // namespace duskrun
