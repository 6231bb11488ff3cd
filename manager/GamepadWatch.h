#pragma once
// The gamepad watch of the screens that show pad hints (the stage HUD, the home
// screen): every 2 s of scaled time it asks whether a named pad is connected, and on
// a change shows the hint signs while one is (those the screen keeps hidden for now
// excepted) and hides them while none is.
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace duskrun {

class SceneObject;

class GamepadWatch {
public:
  using KeepHidden = std::function<bool(std::size_t sign)>;
  // A connected pad that reports a name.
  static bool connected();
  // Runs until its owner stops it; `connectcontroller` and `ctrsigns` are the
  // owner's own members.
  static Sequence watch(bool& connectcontroller, const std::vector<Handle<SceneObject>>& ctrsigns,
                        KeepHidden keepHidden = {});
  static void showSigns(bool shown, const std::vector<Handle<SceneObject>>& ctrsigns, const KeepHidden& keepHidden);
};

} // namespace duskrun
