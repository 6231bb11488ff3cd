#pragma once
// The upgrade view's manager. What the home screen's hero figures share with it lives
// here: `inprocess` (a tap is being handled; the figures ignore taps while it holds)
// and `block`, the panel that takes input while a purchase asks its questions. The
// view closing reaches it through HomeManager::upgradeViewChanged.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace duskrun {

class HomeManager;
class SceneObject;

class UpgradeManager : public Component {
public:
  Handle<HomeManager> homeManager;
  bool inprocess = false;
  Handle<SceneObject> block;

  // The input blocker is up (a purchase is being asked about).
  bool blocked() const;
};

} // namespace duskrun
