#pragma once
// What an action callback is told: which phase, the value, and the control and
// device that caused it.
#include "engine/core/Math.h"

#include <string>

namespace duskrun {

class InputAction;

enum class InputActionPhase { Disabled, Waiting, Started, Performed, Cancelled };

const char* phaseName(InputActionPhase phase);

struct InputActionContext {
  InputAction* action = nullptr;
  InputActionPhase phase = InputActionPhase::Waiting;
  Vec2 value{};
  // Full control path ("<Keyboard>/space", "<Virtual>/Jump"); empty when none drove it.
  std::string control;
  // Layout ("Keyboard") and display name ("Xbox Controller") of the device.
  std::string layout;
  std::string device;
  // Unscaled time of the event.
  double time = 0.0;

  bool started() const { return phase == InputActionPhase::Started; }
  bool performed() const { return phase == InputActionPhase::Performed; }
  bool cancelled() const { return phase == InputActionPhase::Cancelled; }
  Vec2 readVec2() const { return value; }
  float readFloat() const { return value.x; }
  // Buttons read as pressed past the press point; vectors by their length.
  bool readButton() const;
};

} // namespace duskrun
