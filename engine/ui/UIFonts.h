#pragma once
// One font per language (index = language), from content/UI/Fonts.json:
//   {"type": "FontTable", "fonts": ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", ...]}
// A path is under content/ unless it is absolute (the fonts the system's packages
// install). Texts without a font of their own use the font of the current language.
#include <string>
#include <vector>

namespace duskrun {

class UIFonts {
public:
  static int language();
  static void setLanguage(int language);
  // The font of a language; an unknown language gets the first font (and a log line).
  static const std::string& fontFor(int language);
  static const std::vector<std::string>& fonts();
  // Reads the table again (tests, content reloads).
  static void reload(const std::string& resourcePath = "UI/Fonts");
};

} // namespace duskrun
