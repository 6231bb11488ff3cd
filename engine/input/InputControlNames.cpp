/*
 * Loads a table of names for controls and answers from it, falling back to the control's own name,
 * so a missing or damaged file still leaves something to show.
 */
#include "engine/input/InputControlNames.h"

#include "engine/assets/Content.h"
#include "engine/input/InputBinding.h"

#include <cctype>

namespace duskrun {

InputControlNames InputControlNames::load(const std::string& resourcePath, std::vector<std::string>* errors) {
  InputControlNames out;
  auto& content = Content::instance();
  const std::string file = resourcePath + ".json";
  auto report = [&](const std::string& field, const std::string& reason) {
    content.report(file, field, reason);
    if (errors) errors->push_back(file + ": " + field + ": " + reason);
  };
  auto doc = content.loadJson(resourcePath);
  if (!doc) {
    if (errors) errors->push_back(file + ": cannot be read; controls read as their own names");
    return out;
  }
  if (!doc->is_object() || !doc->contains("names") || !(*doc)["names"].is_object()) {
    report("names", "expected an object of control path: name");
    return out;
  }
  for (const auto& [path, name] : (*doc)["names"].items()) {
    // A bad entry is reported and skipped, and the loop goes on with the rest.
    InputControlPath control;
    if (!InputControlPath::parse(path, control))
      report("names." + path, "not a control path like <Keyboard>/space");
    else if (!name.is_string() || name.get<std::string>().empty())
      report("names." + path, "expected a name");
    else
      out.names_[path] = name.get<std::string>();
  }
  return out;
}

// Tries the table, then the control's own name, then the text itself. Without an entry
// "<Gamepad>/dpad/down" reads "Dpad/down"; text that is no control path comes back unchanged.
std::string InputControlNames::displayName(const std::string& path) const {
  if (auto it = names_.find(path); it != names_.end()) return it->second;
  InputControlPath control;
  if (!InputControlPath::parse(path, control)) return path;
  std::string name = control.control;
  // toupper() is undefined for negative values other than EOF, which a plain char may hold outside
  // ASCII.
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

} // namespace duskrun
