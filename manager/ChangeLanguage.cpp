/*
 * Switches a set of text widgets to one language by matching their position in `txts` with the
 * position in that language's list.
 */
#include "manager/ChangeLanguage.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UIText.h"

namespace duskrun {

DUSKRUN_RECORD(TextChange) { type.field("text", &TextChange::text); }

DUSKRUN_RECORD(ClsLanguage) {
  type.field("Remark", &ClsLanguage::Remark).field("changetexts", &ClsLanguage::changetexts);
}

DUSKRUN_COMPONENT(ChangeLanguage) {
  type.field("txts", &ChangeLanguage::txts).field("Languages", &ChangeLanguage::Languages);
}

void ChangeLanguage::TriggerChange(std::uint8_t opt) {
  // An unknown language leaves `words` null, so the loop still runs but only sets the language.
  const ClsLanguage* words = opt < Languages.size() ? &Languages[opt] : nullptr;
  if (!words) logWarning(object().path(), ": no texts for language ", int(opt), "; only the font changes");
  for (size_t k = 0; k < txts.size(); ++k) {
    UIText* text = txts[k].get();
    if (!text) continue;
    text->language = opt;
    // With 5 widgets and 3 entries, widgets 3 and 4 keep their words.
    if (words && k < words->changetexts.size()) text->text = words->changetexts[k].text;
  }
}

} // namespace duskrun
