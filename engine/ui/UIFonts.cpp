/*
 * Holds the font table and the current language in one static state and answers which font file a
 * language uses. The lookups load the table on first need through ensure(), while language() and
 * setLanguage() touch only the index. reload() replaces both lists and reports bad entries but
 * keeps their places, because a position in a list is the language. A pixel font falls back to the
 * language's font, that to the first font, and that to an empty string.
 */
#include "engine/ui/UIFonts.h"

#include "engine/assets/Content.h"
#include "engine/core/Log.h"

#include <filesystem>

namespace duskrun {
namespace {
struct State {
  bool loaded = false;
  int language = 0;
  std::vector<std::string> fonts;
  std::vector<std::string> pixelFonts;
};
State& state() {
  static State s;
  return s;
}
void ensure() {
  if (!state().loaded) UIFonts::reload();
}
} // namespace

void UIFonts::reload(const std::string& resourcePath) {
  State& s = state();
  // Set before anything can fail, so a missing or malformed file is not read again on every
  // lookup; the lists then stay empty until the next explicit reload. The current language is left
  // as it was.
  s.loaded = true;
  s.fonts.clear();
  s.pixelFonts.clear();
  auto doc = Content::instance().loadJson(resourcePath);
  if (!doc) return;
  if (!doc->is_object() || !doc->contains("fonts") || !(*doc)["fonts"].is_array()) {
    Content::instance().report(resourcePath + ".json", "fonts", "expected a list of font files, one per language");
    return;
  }
  // Each entry a file that exists; "" (a pixel font a language does without) stays empty.
  auto read = [&](const char* field, std::vector<std::string>& out, bool mayBeEmpty) {
    for (const auto& f : (*doc)[field]) {
      if (!f.is_string()) {
        Content::instance().report(resourcePath + ".json", field, "expected a font file path, got " + f.dump());
        // An empty placeholder keeps the entries after it at their own language's index.
        out.emplace_back();
        continue;
      }
      out.push_back(f.get<std::string>());
      if (mayBeEmpty && out.back().empty()) continue;
      std::error_code ec;
      // Joining an absolute path to the root yields the absolute path itself, so system fonts pass
      // through the same test. With the error code a failed check counts as missing instead of
      // throwing, and the path stays in the list either way.
      if (!std::filesystem::is_regular_file(Content::instance().root() / out.back(), ec))
        Content::instance().report(resourcePath + ".json", field,
                                   "font file " + out.back() + " is missing; texts in it will not show");
    }
  };
  read("fonts", s.fonts, false);
  if (doc->contains("pixelFonts")) {
    if ((*doc)["pixelFonts"].is_array())
      read("pixelFonts", s.pixelFonts, true);
    else
      Content::instance().report(resourcePath + ".json", "pixelFonts", "expected a list of font files, one per language");
  }
}

int UIFonts::language() { return state().language; }
void UIFonts::setLanguage(int language) { state().language = language; }

const std::vector<std::string>& UIFonts::fonts() {
  ensure();
  return state().fonts;
}

// The reference points into the shared table, which reload() clears, so do not hold it across a
// reload.
const std::string& UIFonts::fontFor(int language) {
  ensure();
  static const std::string none;
  const auto& fonts = state().fonts;
  if (language >= 0 && language < static_cast<int>(fonts.size())) return fonts[language];
  static int warned = -1000;
  // Only the last language warned about is remembered: repeated lookups of one unknown language
  // log once, but alternating between two logs each time.
  if (warned != language) {
    logWarning("no font for language ", language, "; the first font is used");
    warned = language;
  }
  return fonts.empty() ? none : fonts[0];
}

const std::string& UIFonts::pixelFontFor(int language) {
  ensure();
  const auto& pixel = state().pixelFonts;
  // The two lists may differ in length: with one pixel font and two fonts, language 1 is past the
  // end here and gets fonts[1].
  if (language >= 0 && language < static_cast<int>(pixel.size()) && !pixel[language].empty()) return pixel[language];
  return fontFor(language);
}

} // namespace duskrun
