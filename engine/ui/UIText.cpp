/*
 * Registers the text component's fields and the names of its alignment values, and picks the font
 * a text is drawn with. The font is worked out on each call and not stored, so a text that follows
 * the current language needs no update when it changes.
 */
#include "engine/ui/UIText.h"

#include "engine/ui/UIFonts.h"

namespace duskrun {

static const bool kTextEnums = registerEnum<UITextAlign>({{"Left", UITextAlign::Left},
                                                          {"Center", UITextAlign::Center},
                                                          {"Right", UITextAlign::Right}}) &&
                               registerEnum<UITextVerticalAlign>({{"Top", UITextVerticalAlign::Top},
                                                                  {"Middle", UITextVerticalAlign::Middle},
                                                                  {"Bottom", UITextVerticalAlign::Bottom}});

DUSKRUN_COMPONENT(UIText) {
  (void)kTextEnums;
  type.base<UIGraphic>()
      .field("text", &UIText::text)
      .field("font", &UIText::font)
      .field("language", &UIText::language)
      .field("pixelFont", &UIText::pixelFont)
      .field("fontSize", &UIText::fontSize)
      .field("alignment", &UIText::alignment)
      .field("verticalAlignment", &UIText::verticalAlignment)
      .field("wrap", &UIText::wrap)
      .field("lineSpacing", &UIText::lineSpacing)
      .operation("SetText", &UIText::setText);
}

const std::string& UIText::effectiveFont() const {
  // An own font wins over both language and pixelFont. Without one, language 0 already names a
  // fixed language, and only negative values ask UIFonts for the current one.
  if (!font.empty()) return font;
  const int of = language >= 0 ? language : UIFonts::language();
  return pixelFont ? UIFonts::pixelFontFor(of) : UIFonts::fontFor(of);
}

} // namespace duskrun
