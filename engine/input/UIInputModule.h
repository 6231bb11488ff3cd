#pragma once
// The actions the UI reads: navigate, submit, cancel, point, click, scroll. They come
// from their own document (content/Input/UIModule.json) so menus work with keys and
// pads. The submit action can be taken away (none) during play, so the pad's south
// button jumps instead of clicking the selected button, and given back for menus.
#include "engine/input/InputActionAsset.h"

#include <memory>
#include <string>

namespace duskrun {

class UIInputModule {
public:
  explicit UIInputModule(const std::string& resourcePath = "Input/UIModule");
  ~UIInputModule();
  UIInputModule(const UIInputModule&) = delete;
  UIInputModule& operator=(const UIInputModule&) = delete;

  // The one the running input system owns, or null.
  static UIInputModule* current();

  InputAction* move() const { return move_; }
  // Null when switched off, or when the collection the action came from is gone.
  InputAction* submit() const { return submitAlive_ && *submitAlive_ ? submit_ : nullptr; }
  InputAction* cancel() const { return cancelAlive_ && *cancelAlive_ ? cancel_ : nullptr; }
  InputAction* point() const { return point_; }
  InputAction* click() const { return click_; }
  InputAction* scrollWheel() const { return scroll_; }

  // Null takes submitting away; the module's own action (defaultSubmit) or any other
  // gives it back.
  void setSubmit(InputAction* action);
  InputAction* defaultSubmit() const { return defaultSubmit_; }
  void setCancel(InputAction* action);

  InputActionAsset* actions() const { return actions_.get(); }

private:
  std::unique_ptr<InputActionAsset> actions_;
  InputAction* move_ = nullptr;
  InputAction* submit_ = nullptr;
  InputAction* defaultSubmit_ = nullptr;
  InputAction* cancel_ = nullptr;
  // Actions of other collections may be handed in; these say whether they still exist.
  std::shared_ptr<bool> submitAlive_;
  std::shared_ptr<bool> cancelAlive_;
  InputAction* point_ = nullptr;
  InputAction* click_ = nullptr;
  InputAction* scroll_ = nullptr;
};

} // namespace duskrun
