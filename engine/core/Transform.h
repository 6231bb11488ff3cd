#pragma once
// Position, z rotation and scale relative to a parent, plus the hierarchy itself.
// A negative x scale mirrors the object and everything under it.
#include "engine/core/Math.h"

#include <vector>

namespace duskrun {

class SceneObject;

class Transform {
public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return owner_; }

  Vec2 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec2 p);
  float localRotation() const { return localRotation_; } // degrees, counter-clockwise
  void setLocalRotation(float degrees);
  Vec2 localScale() const { return localScale_; }
  void setLocalScale(Vec2 s);
  // Depth along the view axis (cameras sit at -10); not touched by rotation or scale.
  float localDepth() const { return localDepth_; }
  void setLocalDepth(float z);

  Vec2 position() const;
  void setPosition(Vec2 worldPosition);
  float rotation() const;
  void setRotation(float worldDegrees);
  // The product of the scales up the hierarchy.
  Vec2 lossyScale() const;
  float depth() const;
  void setDepth(float worldZ);
  void translate(Vec2 delta) { setPosition(position() + delta); }

  Vec2 transformPoint(Vec2 local) const;
  Vec2 inverseTransformPoint(Vec2 world) const;
  Vec2 transformDirection(Vec2 local) const;
  // The object's local right axis in world space (mirroring flips it).
  Vec2 right() const { return transformDirection({1.0f, 0.0f}).normalized(); }
  Vec2 up() const { return transformDirection({0.0f, 1.0f}).normalized(); }

  Transform* parent() const { return parent_; }
  // Keeps the world placement when worldPositionStays, else keeps the local values.
  void setParent(Transform* newParent, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  Transform* child(size_t index) const { return children_[index]; }
  const std::vector<Transform*>& children() const { return children_; }
  int siblingIndex() const;
  bool isChildOf(const Transform& ancestor) const;

  // Set whenever this transform or one above it changes; whoever mirrors the
  // transform elsewhere (physics bodies) clears it after catching up.
  bool hasChanged() const { return hasChanged_; }
  void clearChanged() { hasChanged_ = false; }
  // Moves without raising hasChanged, for the physics write-back.
  void setPositionAndRotationFromSimulation(Vec2 worldPosition, float worldDegrees);

private:
  friend class World;
  void markChanged();
  SceneObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec2 localPosition_{};
  float localRotation_ = 0.0f;
  Vec2 localScale_{1.0f, 1.0f};
  float localDepth_ = 0.0f;
  bool hasChanged_ = true;
};

} // namespace duskrun
