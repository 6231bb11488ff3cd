#pragma once
// The one palette every sprite of the game is drawn from. Sprites store palette
// indices, never colours, so a colour outside the palette cannot be written down.
#include "tools/spritegen/Diagnostic.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duskrun::spritegen {

struct PaletteColour {
  char letter = '.';
  std::array<std::uint8_t, 4> rgba{};
  std::string name;
  // Letter of the colour a shaded (far-side) limb uses instead; itself when none.
  char shade = '.';
};

class Palette {
public:
  static constexpr std::size_t kMaxColours = 32;
  // The transparent colour always sits at index 0.
  static constexpr std::uint8_t kTransparent = 0;

  // Reads palette.json; returns nothing and adds to errors when it is unusable.
  static std::optional<Palette> parse(std::string_view json, const std::string& file, Diagnostics& errors);

  std::optional<std::uint8_t> indexOf(char letter) const;
  const std::vector<PaletteColour>& colours() const { return colours_; }
  std::uint8_t outlineIndex() const { return outline_; }
  std::uint8_t shadeOf(std::uint8_t index) const { return shade_[index]; }
  char transparentLetter() const { return colours_[0].letter; }

private:
  std::vector<PaletteColour> colours_;
  std::array<std::int16_t, 128> byLetter_{};
  std::vector<std::uint8_t> shade_;
  std::uint8_t outline_ = 0;
};

} // namespace duskrun::spritegen
