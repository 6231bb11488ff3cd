#pragma once
// Named sorting layers, drawn in list order (the first is furthest back). Content
// lists them in content/anim/SortingLayers.json,
//
//   {"type": "SortingLayers", "layers": ["Far", "Background", "Default", "Foreground", "Effects", "UI"]}
//
// read the first time a name is looked up; without that file only "Default" exists.
#include <string>
#include <string_view>
#include <vector>

namespace duskrun {

class SortingLayers {
public:
  // The index of a name; an unknown name logs once and gives the index of "Default"
  // (or 0 when there is none).
  static int index(std::string_view name);
  // -1 for an unknown name, without a log line.
  static int find(std::string_view name);
  static std::string name(int index);
  static const std::vector<std::string>& names();
  // Replaces the table (tests); an empty list reads the content file again.
  static void setNames(std::vector<std::string> names);
};

} // namespace duskrun
