#pragma once
// A panel that is shown and hidden by its animation machine: setting `open` sets the
// bool parameter "Open" of the Animator on the same object, whose states show and
// hide the panel's content (with whatever pop or fade their clips carry). A panel
// without an Animator (or a build without animation) switches its content on and
// off directly, so every screen still works.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Event.h"

namespace duskrun {

class SceneObject;

class UIPanel : public Component {
public:
  // What is shown while open; switched directly when nothing animates it.
  Handle<SceneObject> content;
  Event<bool> openChanged;

  bool isOpen() const { return open_; }
  void setOpen(bool open);
  void open() { setOpen(true); }
  void close() { setOpen(false); }
  void toggle() { setOpen(!open_); }
  // True when an Animator drives this panel.
  bool animated() const;

  // Applied again once the whole object is up, so an Animator that starts over when
  // activated still gets the parameter.
  void onCreated() override;
  void onActivated() override { apply(); }
  void onStart() override { apply(); }

private:
  void apply();
  bool open_ = false;
};

} // namespace duskrun
