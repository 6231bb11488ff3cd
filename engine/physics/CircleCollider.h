#pragma once
// A circle around its offset; under an uneven scale the larger axis sets the radius.
#include "engine/physics/Collider.h"

namespace duskrun {

class CircleCollider : public Collider {
public:
  float radius() const { return radius_; }
  void setRadius(float radius);

  void describe(std::vector<ColliderShape>& out) const override;

private:
  float radius_ = 0.5f;
};

} // namespace duskrun
