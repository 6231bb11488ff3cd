#pragma once
// A call set up in content: a named operation on every component of an object that
// has one (how a button in a template reaches the sound player or a menu).
#include "engine/core/Handle.h"

#include <optional>
#include <string>

namespace duskrun {

class SceneObject;

struct UICall {
  Handle<SceneObject> target;
  std::string operation;
  // Passed to operations that take a number (one menu operation serves several buttons).
  std::optional<int> argument;
  void invoke() const;
};

} // namespace duskrun
