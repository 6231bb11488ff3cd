#pragma once
// An on/off switch: clicks and submit flip it; its check graphic shows while on.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace duskrun {

class UIToggle : public Selectable {
public:
  Handle<UIGraphic> checkGraphic;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void setIsOn(bool on);
  // Sets without telling listeners (restoring a saved setting).
  void setIsOnWithoutNotify(bool on);

  void onSubmit() override;
  void onPointerClick() override;
  void onCreated() override;

private:
  void showCheck();
  bool isOn_ = false;
};

} // namespace duskrun
