#pragma once
// A text in its rectangle: alignment, wrapping at the rectangle's width, and a font:
// its own, or the font of the current language when none is set, so one switch of
// the language changes every text that follows it.
#include "engine/ui/UIGraphic.h"

#include <string>

namespace duskrun {

enum class UITextAlign { Left, Center, Right };
enum class UITextVerticalAlign { Top, Middle, Bottom };

class UIText : public UIGraphic {
public:
  UIText() { raycastTarget = false; }
  std::string text;
  // A TrueType file (under content/, or an absolute path); empty: a language's font.
  std::string font;
  // Whose font a text without its own uses: -1 the current language (it follows
  // every switch), else that language always (a language's name in a picker).
  int language = -1;
  // Numbers, captions and labels: the language's pixel font (sized in whole multiples
  // of its pixel grid), where the language has one; body text keeps the readable font.
  bool pixelFont = false;
  int fontSize = 24;
  UITextAlign alignment = UITextAlign::Left;
  UITextVerticalAlign verticalAlignment = UITextVerticalAlign::Top;
  bool wrap = true;
  float lineSpacing = 0.0f;

  const std::string& effectiveFont() const;
  // Operation form for button calls and clips.
  void setText(const std::string& value) { text = value; }
};

} // namespace duskrun
