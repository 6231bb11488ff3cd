/*
 * Keeps one process-wide list of layer names, where a name's position is its layer index and its
 * bit in a mask. Lookups scan the list, and masks are built from those lookups. Replacing the list
 * can move a name to another bit, while masks already built keep their old bits.
 */
#include "engine/core/Layers.h"

#include "engine/core/Log.h"

namespace duskrun {
namespace {

std::vector<std::string> defaultNames() {
  return {"Default", "TransparentFX", "IgnoreRaycast", "Ground", "Water", "UI", "WallSlide", "Player", "Enemy"};
}

std::vector<std::string>& table() {
  static std::vector<std::string> names = defaultNames();
  return names;
}

} // namespace

int Layers::index(std::string_view name) {
  const auto& names = table();
  // With duplicate names the lowest index wins.
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

std::string Layers::name(int index) {
  const auto& names = table();
  return (index >= 0 && index < static_cast<int>(names.size())) ? names[index] : std::string();
}

LayerMask Layers::mask(std::initializer_list<std::string_view> names) {
  LayerMask m = 0;
  for (auto n : names) {
    int i = index(n);
    // An unknown name adds no bit. With the default table, "Ground" (3) and "WallSlide" (6) give 8
    // + 64 = 72.
    if (i < 0) logWarning("layer mask: no layer \"", n, "\"");
    else m |= (1u << i);
  }
  return m;
}

LayerMask Layers::mask(const std::vector<std::string>& names) {
  LayerMask m = 0;
  for (const auto& n : names) {
    int i = index(n);
    if (i < 0) logWarning("layer mask: no layer \"", n, "\"");
    else m |= (1u << i);
  }
  return m;
}

const std::vector<std::string>& Layers::names() { return table(); }

void Layers::setNames(std::vector<std::string> names) {
  if (names.size() > kMaxLayers) {
    logError("more than ", kMaxLayers, " layers; the rest are ignored");
    names.resize(kMaxLayers);
  }
  // The assignment refills the same vector, so references handed out by names() see the new list.
  table() = names.empty() ? defaultNames() : std::move(names);
}

} // namespace duskrun
