#pragma once
// Routes the "Player" actions and the touch stick to the hero, refusing input while
// the hero is dead, hooked, paused, walking into the boss arena or looking at the map.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/input/Finger.h"
#include "manager/PlayerInput.h"

#include <memory>
#include <optional>

namespace duskrun {

class FloatingJoystick;
class PlayerMotor;
class RigidBody;

class PlayerController : public Component {
public:
  Handle<PlayerMotor> motor;
  std::unique_ptr<PlayerInput> controlinput;
  InputAction* movekey = nullptr;
  InputAction* jumpkey = nullptr;
  InputAction* dashkey = nullptr;
  InputAction* atkkey = nullptr;
  InputAction* mapkey = nullptr;
  InputAction* s1key = nullptr;
  InputAction* s2key = nullptr;
  InputAction* s3key = nullptr;
  InputAction* s4key = nullptr;
  InputAction* interactkey = nullptr;
  InputAction* usesupplykeyL = nullptr;
  InputAction* usesupplykeyR = nullptr;
  InputAction* rightanglekey = nullptr;
  InputAction* pausegamekey = nullptr;
  InputAction* inventorykey = nullptr;
  Vec2 joysticksize{85.0f, 90.0f};
  Handle<FloatingJoystick> joystick;
  // Source id of the finger holding the stick.
  std::optional<long long> movementfinger;
  bool isshowmap = false;
  bool isinteract = false;
  bool oninteracting = false;
  bool isctrpause = false;
  bool isctrinventory = false;

  void onCreated() override;
  void onStart() override;
  void onActivated() override;
  void onDeactivated() override;
  void onDestroyed() override;

  // Read every frame by the hero.
  void Move();
  void Jump();
  void Dash();
  void Interact();
  void Atk();
  void Skill1() { skill(1); }
  void Skill2() { skill(2); }
  void Skill3() { skill(3); }
  // The quick slots' keys: use the item of quick slot 0 (left) or 1 (right).
  void UseSupplyL() { useSupply(0); }
  void UseSupplyR() { useSupply(1); }
  void StopWallJump();
  void InputManager();
  Vec2 DragMap() const;
  Vec2 ZoomMap() const;

  void HandleFingerDown(const Finger& finger);
  void HandleFingerMove(const Finger& finger);
  void HandleLoseFinger(const Finger& finger);
  Vec2 ClampStartPosition(Vec2 position) const;

private:
  bool blocked() const;
  void skill(int number);
  void useSupply(int slot);
  bool paused() const;
  bool inventoryOpen() const;
  void setHeroMovement(Vec2 movement);
  void subscribe(InputAction* action, void (PlayerController::*handler)());
  Vec2 toCanvas(const FloatingJoystick* stick, Vec2 pixels) const;
  void releaseStick();
  // The actions and fingers listened to while active.
  EventConnections subscriptions_;
  bool tracking_ = false;
  // Where the finger put the stick, in screen pixels from the lower-left corner.
  Vec2 joystickCentre_{};
};

} // namespace duskrun
