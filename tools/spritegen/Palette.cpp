/*
 * Turns the palette's JSON text into a Palette, which maps letters to indices and indices to
 * colours and shades. Faults in single colours are gathered so one run shows them together, while
 * faults in the overall shape end the parse at once. The index tables are built after the colours
 * have passed, in a fixed order: transparent colour first, then the letter lookup, then the
 * outline and shades that depend on it.
 */
#include "tools/spritegen/Palette.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace duskrun::spritegen {

namespace {

// '#' starts comments in art files and whitespace separates words, so neither can
// stand for a colour.
bool usableLetter(const std::string& s) {
  if (s.size() != 1) return false;
  char c = s[0];
  // The upper bound also keeps each letter within the 128 slots of the lookup table.
  return c > ' ' && c < 127 && c != '#';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts exactly six or eight digits after the '#'. With six, the alpha preset of 255 stays, so
// the colour is opaque.
std::optional<std::array<std::uint8_t, 4>> parseRgba(const std::string& s) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
  std::array<std::uint8_t, 4> rgba{0, 0, 0, 255};
  for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    int hi = hexDigit(s[1 + i * 2]);
    int lo = hexDigit(s[2 + i * 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Two digits make one byte: "80" gives 8 * 16 + 0 = 128.
    rgba[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return rgba;
}

} // namespace

std::optional<Palette> Palette::parse(std::string_view json, const std::string& file, Diagnostics& errors) {
  auto fail = [&](std::string message) {
    errors.push_back({file, 0, std::move(message)});
    return std::nullopt;
  };
  // With exceptions turned off, broken JSON comes back as a discarded value, which the next line
  // tests.
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
  // The type must be tested before usableLetter, as converting a value that is not a string would
  // throw.
  if (!doc.contains("transparent") || !doc["transparent"].is_string() || !usableLetter(doc["transparent"]))
    return fail("\"transparent\" must name the one letter that stands for no colour");
  if (!doc.contains("outline") || !doc["outline"].is_string() || !usableLetter(doc["outline"]))
    return fail("\"outline\" must name the letter drawn around characters");
  if (!doc.contains("colours") || !doc["colours"].is_array()) return fail("\"colours\" must be a list");

  const char transparent = doc["transparent"].get<std::string>()[0];
  const char outline = doc["outline"].get<std::string>()[0];
  const std::size_t before = errors.size();
  std::vector<PaletteColour> parsed;
  for (const auto& entry : doc["colours"]) {
    const std::size_t n = parsed.size() + 1;
    if (!entry.is_object() || !entry.contains("letter") || !entry["letter"].is_string() ||
        !usableLetter(entry["letter"])) {
      errors.push_back({file, 0, "colour " + std::to_string(n) + " needs a one-character \"letter\" (not '#' or a space)"});
      continue;
    }
    PaletteColour colour;
    colour.letter = entry["letter"].get<std::string>()[0];
    // A colour without a "shade" shades to itself, so shading leaves it as it is.
    colour.shade = colour.letter;
    auto rgba = entry.contains("rgba") && entry["rgba"].is_string() ? parseRgba(entry["rgba"]) : std::nullopt;
    if (!rgba) {
      errors.push_back({file, 0, std::string("colour '") + colour.letter + "' needs \"rgba\" as #rrggbb or #rrggbbaa"});
      continue;
    }
    colour.rgba = *rgba;
    if (entry.contains("name") && entry["name"].is_string()) colour.name = entry["name"];
    if (entry.contains("shade")) {
      if (!entry["shade"].is_string() || !usableLetter(entry["shade"])) {
        errors.push_back({file, 0, std::string("colour '") + colour.letter + "' has a \"shade\" that is not one letter"});
        continue;
      }
      colour.shade = entry["shade"].get<std::string>()[0];
    }
    // The duplicate is still added to the list; the error count stops the parse after the loop.
    for (const auto& other : parsed) {
      if (other.letter == colour.letter)
        errors.push_back({file, 0, std::string("letter '") + colour.letter + "' is used for two colours"});
    }
    parsed.push_back(colour);
  }
  if (errors.size() != before) return std::nullopt;
  if (parsed.size() > kMaxColours)
    return fail("has " + std::to_string(parsed.size()) + " colours; the game's palette holds at most " +
                std::to_string(kMaxColours));

  Palette palette;
  // Marks letters that have no colour. Zero would not do, since it is the index of the transparent
  // colour.
  palette.byLetter_.fill(-1);
  auto transparentAt = std::find_if(parsed.begin(), parsed.end(), [&](const auto& c) { return c.letter == transparent; });
  if (transparentAt == parsed.end())
    return fail(std::string("the transparent letter '") + transparent + "' is not among the colours");
  if (transparentAt->rgba[3] != 0)
    return fail(std::string("the transparent colour '") + transparent + "' must have alpha 00");
  // Puts the transparent colour at index 0 wherever the file lists it and keeps the rest in file
  // order. With '.' transparent, a list of a . b becomes . a b. Sprites store these indices, so
  // changing the order changes their pixel data.
  palette.colours_.push_back(*transparentAt);
  for (auto it = parsed.begin(); it != parsed.end(); ++it) {
    if (it != transparentAt) palette.colours_.push_back(*it);
  }
  for (std::size_t i = 0; i < palette.colours_.size(); ++i)
    palette.byLetter_[static_cast<unsigned char>(palette.colours_[i].letter)] = static_cast<std::int16_t>(i);

  // The outline may not be index 0, because outlining with it would draw nothing.
  auto outlineIndex = palette.indexOf(outline);
  if (!outlineIndex || *outlineIndex == kTransparent)
    return fail(std::string("the outline letter '") + outline + "' is not an opaque colour of the palette");
  palette.outline_ = *outlineIndex;
  // Needs the finished letter lookup, because a colour may shade to one listed after it. The
  // shades are added in step with colours_, so both share the same index.
  for (const auto& colour : palette.colours_) {
    auto shade = palette.indexOf(colour.shade);
    if (!shade) return fail(std::string("colour '") + colour.letter + "' shades to '" + colour.shade + "', which is not in the palette");
    palette.shade_.push_back(*shade);
  }
  return palette;
}

std::optional<std::uint8_t> Palette::indexOf(char letter) const {
  // Without the unsigned conversion, a character beyond ASCII could turn into a negative subscript
  // where char is signed.
  auto c = static_cast<unsigned char>(letter);
  if (c >= byLetter_.size() || byLetter_[c] < 0) return std::nullopt;
  return static_cast<std::uint8_t>(byLetter_[c]);
}

} // namespace duskrun::spritegen
