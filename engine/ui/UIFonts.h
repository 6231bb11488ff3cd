#pragma once
// One font per language (index = language), and optionally one pixel font per
// language for numbers, captions and labels, from content/UI/Fonts.json:
//   {"type": "FontTable", "fonts": ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", ...],
//    "pixelFonts": ["/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf", ""]}
// A path is under content/ unless it is absolute (the fonts the system's packages
// install). Texts without a font of their own use the font of the current language;
// a language without a pixel font ("" or no entry) shows pixel texts in its font.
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
  // The pixel font of a language, or its font when it has none.
  static const std::string& pixelFontFor(int language);
  // Reads the table again (tests, content reloads).
  static void reload(const std::string& resourcePath = "UI/Fonts");
};

} // namespace duskrun
