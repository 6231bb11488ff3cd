#pragma once
// A button: clicked by the pointer, a finger, or submit while selected.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UICall.h"

#include <vector>

namespace duskrun {

class UIButton : public Selectable {
public:
  Event<> onClick;
  // Calls made on every click after the onClick handlers.
  std::vector<UICall> onClickCalls;

  // Clicks it as the player would (nothing when not interactable).
  void click();
  void onSubmit() override { click(); }
  void onPointerClick() override { click(); }
};

} // namespace duskrun
