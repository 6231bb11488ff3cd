#pragma once
// One binding of an action: a control path ("<Gamepad>/buttonSouth") or a composite
// that builds a 2D vector from four part bindings ("Dpad", "2DVector").
#include <string>
#include <vector>

namespace duskrun {

struct InputControlPath {
  // "Gamepad" from "<Gamepad>/dpad/down"; the control is "dpad/down".
  std::string layout;
  std::string control;
  // False when the text is not of the form "<Layout>/control".
  static bool parse(const std::string& text, InputControlPath& out);
};

struct InputBindingPart {
  // "up", "down", "left" or "right".
  std::string part;
  std::string path;
  std::vector<std::string> groups;
  InputControlPath control;
  // Optional name of the part that stays when its default changes; the player's
  // rebinds are kept under it, else under the default path.
  std::string id;
  // The path as the document gives it; `path` is what the player bound it to.
  std::string defaultPath;
  const std::string& key() const { return id.empty() ? defaultPath : id; }
};

struct InputBinding {
  // Composites are named ("WASD"); plain bindings usually are not.
  std::string name;
  std::string path;
  // Binding groups ("GamePad"); empty means the binding belongs to no control scheme.
  std::vector<std::string> groups;
  InputControlPath control;
  // "Dpad" or "2DVector" for a composite, empty for a plain binding.
  std::string composite;
  std::vector<InputBindingPart> parts;
  std::string id;
  std::string defaultPath;

  const std::string& key() const { return id.empty() ? defaultPath : id; }

  bool isComposite() const { return !composite.empty(); }
  bool inGroup(const std::string& group) const;
};

} // namespace duskrun
