#pragma once
// A named set of devices and the binding group that goes with them ("GamePad"
// needs a "<Gamepad>").
#include <string>
#include <vector>

namespace duskrun {

struct InputControlScheme {
  struct Requirement {
    std::string path; // "<Gamepad>"
    bool optional = false;
  };
  std::string name;
  std::string bindingGroup;
  std::vector<Requirement> devices;

  // True when a device of this layout ("Gamepad") is one the scheme asks for.
  bool needsDevice(const std::string& layout) const {
    for (const auto& r : devices)
      if (r.path == "<" + layout + ">") return true;
    return false;
  }
};

} // namespace duskrun
