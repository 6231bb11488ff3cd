/*
 * Loads the UI's actions from an input asset and registers the module as the current one. Submit
 * and cancel may be swapped for actions of other assets, so each is stored with its asset's alive
 * flag, which the getters check before handing out the pointer.
 */
#include "engine/input/UIInputModule.h"

#include "engine/core/Log.h"
#include "engine/input/InputActionMap.h"

namespace duskrun {
namespace {
UIInputModule* currentModule = nullptr;
}

UIInputModule::UIInputModule(const std::string& resourcePath) {
  actions_ = InputActionAsset::load(resourcePath);
  if (!actions_) {
    logError(resourcePath, ": no UI input actions; menus cannot be navigated by keys or pads");
  } else {
    auto find = [&](const char* name) {
      InputAction* action = actions_->findAction(name);
      if (!action) logWarning(resourcePath, ": the UI input module has no action \"", name, "\"");
      return action;
    };
    move_ = find("Navigate");
    setSubmit(defaultSubmit_ = find("Submit"));
    setCancel(find("Cancel"));
    point_ = find("Point");
    click_ = find("Click");
    scroll_ = find("ScrollWheel");
    actions_->enable();
  }
  // Set even when loading failed; the actions are then null.
  currentModule = this;
}

UIInputModule::~UIInputModule() {
  // A module built later may have taken over, and its registration must survive this one's end.
  if (currentModule == this) currentModule = nullptr;
}

UIInputModule* UIInputModule::current() { return currentModule; }

void UIInputModule::setSubmit(InputAction* action) {
  submit_ = action;
  submitAlive_ = action ? action->map().asset().aliveFlag() : nullptr;
  // The action being replaced is not disabled here.
  if (submit_ && !submit_->enabled()) submit_->enable();
}

void UIInputModule::setCancel(InputAction* action) {
  cancel_ = action;
  cancelAlive_ = action ? action->map().asset().aliveFlag() : nullptr;
  if (cancel_ && !cancel_->enabled()) cancel_->enable();
}

} // namespace duskrun
