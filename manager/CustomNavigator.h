#pragma once
// Ten slots for "UI" actions that menu screens fill, enable and listen to; kept by
// the game manager so every screen shares one collection.
#include "engine/core/Component.h"
#include "manager/PlayerInput.h"

#include <memory>

namespace duskrun {

class CustomNavigator : public Component {
public:
  std::unique_ptr<PlayerInput> controlinput;
  InputAction* eastkey = nullptr;
  InputAction* southkey = nullptr;
  InputAction* westkey = nullptr;
  InputAction* northkey = nullptr;
  InputAction* upkey = nullptr;
  InputAction* downkey = nullptr;
  InputAction* leftkey = nullptr;
  InputAction* rightkey = nullptr;
  InputAction* Lkey = nullptr;
  InputAction* Rkey = nullptr;

  void onCreated() override;
  void onDestroyed() override;
};

} // namespace duskrun
