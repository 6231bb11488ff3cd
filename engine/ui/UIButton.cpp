/*
 * Carries out a button's click by running the onClick handlers and then the calls set up in
 * content, each of which sends a named operation to its target object.
 */
#include "engine/ui/UIButton.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace duskrun {

DUSKRUN_RECORD(UICall) {
  type.field("target", &UICall::target).field("operation", &UICall::operation).field("int", &UICall::argument);
}

DUSKRUN_COMPONENT(UIButton) {
  type.base<Selectable>().field("onClickCalls", &UIButton::onClickCalls).operation("Click", &UIButton::click);
}

void UICall::invoke() const {
  SceneObject* o = target.get();
  if (!o) {
    logWarning("a UI call to \"", operation, "\" has no target (missing or destroyed)");
    return;
  }
  // An unset argument sends an empty OpArg, so "no number" stays distinct from the number 0.
  const OpArg arg = argument ? OpArg{*argument} : OpArg{};
  if (o->sendMessage(operation, arg) == 0) logWarning(o->path(), " has no operation \"", operation, "\" for a UI call");
}

void UIButton::click() {
  // Tested once, before the handlers: one that disables the button does not stop the content calls
  // that follow.
  if (!isInteractable()) return;
  onClick.invoke();
  for (const UICall& call : onClickCalls) call.invoke();
}

} // namespace duskrun
