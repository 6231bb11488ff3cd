/*
 * Keeps an on/off state and its check graphic in step, telling listeners only when setIsOn really
 * changes the value.
 */
#include "engine/ui/UIToggle.h"

#include "engine/core/HandleCodec.h"
#include "engine/ui/UIGraphic.h"

namespace duskrun {

DUSKRUN_COMPONENT(UIToggle) {
  // isOn is written through the silent setter, so filling it from data calls no onValueChanged
  // listener.
  type.base<Selectable>()
      .field("checkGraphic", &UIToggle::checkGraphic)
      .property("isOn", &UIToggle::isOn, &UIToggle::setIsOnWithoutNotify);
}

void UIToggle::onCreated() { showCheck(); }

void UIToggle::showCheck() {
  if (UIGraphic* g = checkGraphic.get()) g->setEnabled(isOn_);
}

void UIToggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  showCheck();
}

void UIToggle::setIsOn(bool on) {
  if (on == isOn_) return;
  setIsOnWithoutNotify(on);
  onValueChanged.invoke(isOn_);
}

void UIToggle::onSubmit() {
  if (isInteractable()) setIsOn(!isOn_);
}
void UIToggle::onPointerClick() { onSubmit(); }

} // namespace duskrun
