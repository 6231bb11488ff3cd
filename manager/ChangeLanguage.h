#pragma once
// A scene's fixed texts in every language: text k of `txts` shows entry k of the
// chosen language's list, in that language's font.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace duskrun {

class UIText;

struct TextChange {
  std::string text;
};

struct ClsLanguage {
  // A label for whoever edits the table; never shown.
  std::string Remark;
  std::vector<TextChange> changetexts;
};

class ChangeLanguage : public Component {
public:
  std::vector<Handle<UIText>> txts;
  // Index = language.
  std::vector<ClsLanguage> Languages;

  // Texts without an entry in language `opt` keep their words and take its font.
  void TriggerChange(std::uint8_t opt);
};

} // namespace duskrun
