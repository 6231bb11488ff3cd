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
  s.loaded = true;
  s.fonts.clear();
  auto doc = Content::instance().loadJson(resourcePath);
  if (!doc) return;
  if (!doc->is_object() || !doc->contains("fonts") || !(*doc)["fonts"].is_array()) {
    Content::instance().report(resourcePath + ".json", "fonts", "expected a list of font files, one per language");
    return;
  }
  for (const auto& f : (*doc)["fonts"]) {
    if (f.is_string()) {
      s.fonts.push_back(f.get<std::string>());
      std::error_code ec;
      if (!std::filesystem::is_regular_file(Content::instance().root() / s.fonts.back(), ec))
        Content::instance().report(resourcePath + ".json", "fonts",
                                   "font file " + s.fonts.back() + " is missing; texts in it will not show");
    } else {
      Content::instance().report(resourcePath + ".json", "fonts", "expected a font file path, got " + f.dump());
      s.fonts.emplace_back();
    }
  }
}

int UIFonts::language() { return state().language; }
void UIFonts::setLanguage(int language) { state().language = language; }

const std::vector<std::string>& UIFonts::fonts() {
  ensure();
  return state().fonts;
}

const std::string& UIFonts::fontFor(int language) {
  ensure();
  static const std::string none;
  const auto& fonts = state().fonts;
  if (language >= 0 && language < static_cast<int>(fonts.size())) return fonts[language];
  static int warned = -1000;
  if (warned != language) {
    logWarning("no font for language ", language, "; the first font is used");
    warned = language;
  }
  return fonts.empty() ? none : fonts[0];
}

} // namespace duskrun
