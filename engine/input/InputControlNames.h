#pragma once
// What a player reads for a control: "Space", "L", "Right Click", and the gamepad's
// face buttons by their place ("South"), so every make of pad reads alike. The names
// come from content/Input/ControlNames.json,
//
//   {"type": "InputControlNames", "names": {"<Keyboard>/space": "Space", ...}}
//
// and a control the table does not name reads as its own name ("l" -> "L").
#include <map>
#include <string>
#include <vector>

namespace duskrun {

class InputControlNames {
public:
  // Every problem is reported; what is readable is kept.
  static InputControlNames load(const std::string& resourcePath, std::vector<std::string>* errors = nullptr);
  std::string displayName(const std::string& path) const;

private:
  std::map<std::string, std::string> names_;
};

} // namespace duskrun
