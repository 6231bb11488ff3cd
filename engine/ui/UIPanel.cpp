/*
 * Keeps a panel's open flag and shows it, through an Animator's bool parameter or by switching the
 * content object. Creation, activation, start and setOpen all go through apply(), which only
 * passes on the current flag and so can be repeated.
 */
#include "engine/ui/UIPanel.h"

#include "engine/core/SceneObject.h"
#ifdef DUSKRUN_UI_ANIMATES
#include "engine/anim/Animator.h"
#endif

namespace duskrun {

DUSKRUN_COMPONENT(UIPanel) {
  type.field("content", &UIPanel::content)
      .property("open", &UIPanel::isOpen, &UIPanel::setOpen)
      .operation("Open", &UIPanel::open)
      .operation("Close", &UIPanel::close)
      .operation("Toggle", &UIPanel::toggle);
}

bool UIPanel::animated() const {
#ifdef DUSKRUN_UI_ANIMATES
  const Animator* animator = object().getComponent<Animator>();
  return animator && animator->hasParameter("Open");
#else
  return false;
#endif
}

void UIPanel::apply() {
#ifdef DUSKRUN_UI_ANIMATES
  if (Animator* animator = object().getComponent<Animator>(); animator && animator->hasParameter("Open")) {
    animator->setBool("Open", open_);
    // Leaves the content alone, since switching it off here would cut a closing clip short.
    return;
  }
#endif
  if (SceneObject* c = content.get()) c->setActive(open_);
}

void UIPanel::onCreated() { apply(); }

void UIPanel::setOpen(bool open) {
  const bool changed = open != open_;
  open_ = open;
  // A template sets the field before its references resolve; onCreated applies it again.
  apply();
  // Listeners hear real changes only, after the flag and the display are updated.
  if (changed) openChanged.invoke(open_);
}

} // namespace duskrun
