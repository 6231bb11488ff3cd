#pragma once
// Base of every component that draws in the world (sprites, particle effects). The
// render system asks each active renderer for its bounds in the visibility phase
// and for its items in the draw phase; visibility changes reach every component of
// the renderer's object as onBecameVisible / onBecameInvisible.
#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/render/DrawList.h"

#include <string>

namespace duskrun {

class Renderer : public Component {
public:
  std::string sortingLayer = "Default";
  int sortingOrder = 0;

  // Seen by at least one camera at the last visibility phase.
  bool isVisible() const { return visible_; }
  // World bounds of what it would draw; false when it draws nothing now.
  virtual bool worldBounds(Bounds& out) const = 0;
  virtual void buildDraw(DrawList& list) = 0;
  // Called once per frame in the animate phase (particle simulation).
  virtual void animateRenderer(float deltaSeconds) { (void)deltaSeconds; }

  void onActivated() override;
  void onDeactivated() override;
  void onDestroyed() override;

protected:
  DrawKey drawKey() const;

private:
  friend class RenderSystem;
  bool visible_ = false;
  // This frame's answer while the visibility phase compares old and new.
  bool nextVisible_ = false;
  int registryIndex_ = -1;
  mutable int sortingIndex_ = -1;
  mutable std::string sortingName_;
};

} // namespace duskrun
