#pragma once
// A button of the touch layout: held down, it holds its action exactly as the gamepad
// button bound to that action would, so every handler and guard sees the same press.
#include "engine/ui/Selectable.h"

#include <string>

namespace duskrun {

class OnScreenButton : public Selectable {
public:
  // The action it stands for ("Jump", "Dash", "Atk", "S1", "Interact", ...).
  std::string action;

  void onPointerDown(Vec2 canvasPoint) override;
  void onPointerUp(Vec2 canvasPoint) override;
  void onDeactivated() override;
  bool held() const { return held_; }

private:
  void release();
  bool held_ = false;
};

} // namespace duskrun
