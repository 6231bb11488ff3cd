#pragma once
// Named layers (at most 32). A scene object's layer is an index into this table;
// content names layers ("Player", "Ground") and masks are built from names.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace duskrun {

using LayerMask = std::uint32_t;

class Layers {
public:
  static constexpr int kMaxLayers = 32;

  // The layer index of a name, or -1.
  static int index(std::string_view name);
  static std::string name(int index);
  static LayerMask mask(std::initializer_list<std::string_view> names);
  static LayerMask mask(const std::vector<std::string>& names);
  static const std::vector<std::string>& names();
  // Replaces the table (content's Layers.json); an empty list restores the defaults.
  static void setNames(std::vector<std::string> names);
};

} // namespace duskrun
