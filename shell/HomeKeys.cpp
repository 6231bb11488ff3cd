/*
 * Connects the shared navigator's input actions to UIController handlers for the home screen.
 * fetch has to fill the navigator's slots first, since the other calls reach an action through its
 * slot. Binding and enabling are separate states: a disabled key can keep its handler, and an
 * enabled one can have none.
 */
#include "shell/HomeKeys.h"

#include "engine/input/InputAction.h"
#include "manager/CustomNavigator.h"
#include "manager/GameManager.h"
#include "shell/HomeManager.h"
#include "shell/UIController.h"

namespace duskrun {
namespace {

CustomNavigator* navigator() {
  GameManager* manager = GameManager::INSTANCE.get();
  return manager ? manager->cnav.get() : nullptr;
}

} // namespace

void HomeKeys::fetch() {
  CustomNavigator* nav = navigator();
  // Without a navigator or its control input the slots stay as they were.
  if (!nav || !nav->controlinput) return;
  const PlayerInput::UIActions& ui = nav->controlinput->UI;
  nav->southkey = ui.SelectedStage;
  nav->eastkey = ui.OpenSetting;
  nav->westkey = ui.SelectedUpgrade;
  nav->northkey = ui.UseItem;
  nav->Lkey = ui.PreviousHeroes;
  nav->Rkey = ui.NextHeroes;
}

InputAction* HomeKeys::action(Key key) const {
  const CustomNavigator* nav = navigator();
  if (!nav) return nullptr;
  switch (key) {
  case Key::South:
    return nav->southkey;
  case Key::East:
    return nav->eastkey;
  case Key::West:
    return nav->westkey;
  case Key::North:
    return nav->northkey;
  case Key::L:
    return nav->Lkey;
  case Key::R:
    return nav->Rkey;
  }
  return nullptr;
}

void HomeKeys::bind(Key key, To to) {
  InputAction* input = action(key);
  // Recorded before the slot is checked, so boundTo reports the requested target even when there
  // is no action to connect.
  bound_[index(key)] = to;
  if (!input) {
    connections_[index(key)].disconnect();
    return;
  }
  input->enable();
  // The handler holds a copy of the controller's handle instead of this, and resolves it at each
  // press; once the controller is gone, a press does nothing. A controller assigned to the home
  // screen later is used only by bindings made after that.
  Handle<UIController> controller = home_.uicontroller;
  using Handler = void (UIController::*)(const InputActionContext&);
  Handler handler = nullptr;
  switch (to) {
  case To::SelectedStage:
    handler = &UIController::CtrSelectedStage;
    break;
  case To::OpenSetting:
    handler = &UIController::CtrOpenSetting;
    break;
  case To::CloseSelectedStage:
    handler = &UIController::CtrCloseSelectedStage;
    break;
  case To::SelectedUpgrade:
    handler = &UIController::CtrSelectedUpgrade;
    break;
  case To::ChooseHeroes:
    handler = &UIController::CtrChooseHeroes;
    break;
  case To::PreHeroes:
    handler = &UIController::CtrPreHeroes;
    break;
  case To::NextHeroes:
    handler = &UIController::CtrNextHeroes;
    break;
  }
  connections_[index(key)] = input->started.add([controller, handler](const InputActionContext& context) {
    if (UIController* c = controller.get()) (c->*handler)(context);
  });
}

// Leaves the action itself enabled; use enable(key, false) to silence it too.
void HomeKeys::unbind(Key key) {
  connections_[index(key)].disconnect();
  bound_[index(key)].reset();
}

// Keeps the connection and the recorded target, so a key switched off and on again works as before
// without a new bind.
void HomeKeys::enable(Key key, bool on) {
  if (InputAction* input = action(key)) on ? input->enable() : input->disable();
}

bool HomeKeys::enabled(Key key) const {
  const InputAction* input = action(key);
  return input && input->enabled();
}

void HomeKeys::bindHome() {
  bind(Key::South, To::SelectedStage);
  bind(Key::East, To::OpenSetting);
  bind(Key::West, To::SelectedUpgrade);
}

void HomeKeys::unbindAll() {
  for (std::size_t i = 0; i < connections_.size(); ++i) {
    connections_[i].disconnect();
    bound_[i].reset();
  }
}

} // namespace duskrun
