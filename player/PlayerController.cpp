/*
 * Turns input actions and touches into requests on the hero's motor and the stage. onCreated takes
 * the action pointers, onActivated subscribes the handlers and onDeactivated undoes that, so input
 * arrives only while the component is active. Each handler checks the hero, pause and screen state
 * before it passes a request on. The floating stick follows one finger at a time and also feeds
 * the virtual move action, so touch and the other devices meet in the same movement read.
 */
#include "player/PlayerController.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "stage/FloatingJoystick.h"
#include "player/PlayerMotor.h"
#include "player/State.h"
#include "manager/GameManager.h"
#include "stage/PlayerUIController.h"
#include "stage/StageControl.h"

#include <algorithm>
#include <cmath>

namespace duskrun {

DUSKRUN_COMPONENT(PlayerController) {
  type.field("motor", &PlayerController::motor)
      .field("joysticksize", &PlayerController::joysticksize)
      .field("joystick", &PlayerController::joystick)
      .field("isshowmap", &PlayerController::isshowmap)
      .field("isinteract", &PlayerController::isinteract)
      .field("oninteracting", &PlayerController::oninteracting)
      .field("isctrpause", &PlayerController::isctrpause)
      .field("isctrinventory", &PlayerController::isctrinventory)
      .operation("UseSupplyL", &PlayerController::UseSupplyL)
      .operation("UseSupplyR", &PlayerController::UseSupplyR)
      .operation("StopWallJump", &PlayerController::StopWallJump)
      .operation("InputManager", &PlayerController::InputManager);
}

// Must run before onActivated, because subscribe skips null actions without a word. The copied
// pointers belong to controlinput's asset.
void PlayerController::onCreated() {
  controlinput = std::make_unique<PlayerInput>();
  const PlayerInput::PlayerActions& p = controlinput->Player;
  movekey = p.Move;
  jumpkey = p.Jump;
  dashkey = p.Dash;
  atkkey = p.Atk;
  mapkey = p.Map;
  s1key = p.S1;
  s2key = p.S2;
  s3key = p.S3;
  s4key = p.S4;
  interactkey = p.Interact;
  usesupplykeyL = p.UseSuppL;
  usesupplykeyR = p.UseSuppR;
  rightanglekey = p.RighAngle;
  pausegamekey = controlinput->UI.PauseGame;
  inventorykey = controlinput->UI.OpenInventory;
}

void PlayerController::onStart() {
  if (StageControl* stage = StageControl::INSTANCE.get()) joystick = stage->hud.joystick;
  // Records the gravity scale the body has at this moment; anything that changes it earlier
  // changes the recorded value.
  if (PlayerMotor* hero = motor.get())
    if (hero->rb) hero->originalgravity = hero->rb->gravityScale();
}

// Enables the action and ties the handler to its performed event. The callback captures this, so
// the subscription is kept in subscriptions_, which onDeactivated clears.
void PlayerController::subscribe(InputAction* action, void (PlayerController::*handler)()) {
  if (!action) return;
  action->enable();
  subscriptions_.add(action->performed.add([this, handler](const InputActionContext&) { (this->*handler)(); }));
}

void PlayerController::onActivated() {
  if (InputSystem* input = InputSystem::current()) {
    TouchInput& touch = input->touch();
    touch.enableTracking();
    // Remembers that tracking was switched on here, so that onDeactivated switches it off only
    // when this component had asked for it.
    tracking_ = true;
    subscriptions_.add(touch.fingerDown.add([this](const Finger& f) { HandleFingerDown(f); }));
    subscriptions_.add(touch.fingerUp.add([this](const Finger& f) { HandleLoseFinger(f); }));
    subscriptions_.add(touch.fingerMove.add([this](const Finger& f) { HandleFingerMove(f); }));
  }
  if (controlinput) controlinput->Player.Enable();
  subscribe(jumpkey, &PlayerController::Jump);
  subscribe(dashkey, &PlayerController::Dash);
  subscribe(interactkey, &PlayerController::Interact);
  subscribe(atkkey, &PlayerController::Atk);
  subscribe(s1key, &PlayerController::Skill1);
  subscribe(s2key, &PlayerController::Skill2);
  subscribe(s3key, &PlayerController::Skill3);
  subscribe(usesupplykeyL, &PlayerController::UseSupplyL);
  subscribe(usesupplykeyR, &PlayerController::UseSupplyR);
  // These two sit in the UI map, which is not enabled as a whole here, so each is enabled by
  // itself.
  if (pausegamekey) pausegamekey->enable();
  if (inventorykey) inventorykey->enable();
  // Gamepad buttons must not click UI buttons while the hero is being played.
  PlayerUIController::BlockSubmitKey(0);
}

// Callbacks go first, so disabling the actions cannot call back into this component.
void PlayerController::onDeactivated() {
  subscriptions_.clear();
  for (InputAction* action : {movekey, jumpkey, dashkey, atkkey, mapkey, s1key, s2key, s3key, s4key, interactkey,
                              usesupplykeyL, usesupplykeyR, rightanglekey, pausegamekey, inventorykey})
    if (action) action->disable();
  // With the callbacks gone the finger's lift will not be heard, so the stick must be let go here
  // or its virtual move action would stay held.
  releaseStick();
  if (InputSystem* input = InputSystem::current(); input && tracking_) input->touch().disableTracking();
  tracking_ = false;
}

// After Dispose the action pointers copied in onCreated no longer point to live actions and must
// not be read.
void PlayerController::onDestroyed() {
  releaseStick();
  if (controlinput) controlinput->Dispose();
}

// Without a game manager the game counts as running.
bool PlayerController::paused() const {
  GameManager* manager = GameManager::INSTANCE.get();
  return manager && manager->ispause;
}

bool PlayerController::inventoryOpen() const {
  StageControl* stage = StageControl::INSTANCE.get();
  return stage && stage->isopeninventory;
}

// The guards every on-foot action shares.
bool PlayerController::blocked() const {
  // A missing hero counts as blocked, so callers that test this first may then use the hero
  // pointer without a check of their own.
  const PlayerMotor* hero = motor.get();
  return !hero || hero->isdead || hero->gethook || paused() || isshowmap;
}

void PlayerController::setHeroMovement(Vec2 movement) {
  if (PlayerMotor* hero = motor.get()) hero->setMovement(movement);
}

// Polls the action instead of waiting for an event. Sideways input is cut to its direction, while
// the vertical part keeps its strength: (0.4, 0.7) becomes (1, 0.7).
void PlayerController::Move() {
  if (blocked() || !movekey) return;
  const Vec2 value = movekey->readValue();
  setHeroMovement({signOf(value.x), value.y});
}

// blocked() has to stay first in the condition: it is what rules out a null hero before
// startbossfight is read. Dash, Atk and skill rely on the same order.
void PlayerController::Jump() {
  PlayerMotor* hero = motor.get();
  if (blocked() || hero->startbossfight || inventoryOpen()) return;
  if (hero->state && hero->state->onjumppad) return;
  hero->JumpRequest();
}

void PlayerController::Dash() {
  PlayerMotor* hero = motor.get();
  if (blocked() || hero->startbossfight || inventoryOpen()) return;
  // A dash does not break into a wall slide, an attack or a skill; the press is dropped, not kept
  // for later.
  if (hero->iswallslide || hero->isatking || hero->isskilling) return;
  hero->DashRequest();
}

void PlayerController::Atk() {
  PlayerMotor* hero = motor.get();
  if (blocked() || inventoryOpen() || hero->startbossfight) return;
  // In the air an attack passes only until alreadyair is set; on the ground that flag does not
  // matter.
  if (!hero->isground() && hero->alreadyair) return;
  if (hero->isdash || hero->iswallslide || hero->isskilling || hero->isdashatk) return;
  hero->AttackInput();
}

void PlayerController::skill(int number) {
  PlayerMotor* hero = motor.get();
  if (blocked() || hero->startbossfight) return;
  hero->SkillRequest(number);
}

// Does not use blocked(): gethook is not tested, so a supply can be used while that flag is set,
// but revival, victory and the inventory also refuse it.
void PlayerController::useSupply(int slot) {
  const PlayerMotor* hero = motor.get();
  StageControl* stage = StageControl::INSTANCE.get();
  const GameManager* manager = GameManager::INSTANCE.get();
  if (!hero || !stage || hero->isdead || hero->startbossfight || paused() || inventoryOpen()) return;
  if ((hero->state && hero->state->waitrevive) || (manager && manager->isvictory)) return;
  // Not from the map view either: the map is a look around, not a pause to heal in.
  if (isshowmap || stage->isopenmap) return;
  stage->EvtShotcut(slot);
}

// Needs isinteract to be set. Unlike blocked(), it does not test isshowmap, so an interaction
// still goes through while that flag is set.
void PlayerController::Interact() {
  const PlayerMotor* hero = motor.get();
  if (!isinteract || !hero || hero->isdead || hero->gethook || paused()) return;
  if (hero->state && hero->state->waitrevive) return;
  if (StageControl* stage = StageControl::INSTANCE.get()) stage->OtherButtonOnClick();
}

void PlayerController::StopWallJump() {
  if (PlayerMotor* hero = motor.get()) hero->iswalljump = false;
}

// Flips the flag instead of setting it, so calls must come in pairs: two in a row leave it as it
// was.
void PlayerController::InputManager() {
  if (PlayerMotor* hero = motor.get()) hero->canreceiveinput = !hero->canreceiveinput;
}

// Reads the same action as Move. Move ignores it while isshowmap is set, so one input does not
// drive both.
Vec2 PlayerController::DragMap() const { return movekey ? movekey->readValue() : Vec2{}; }
Vec2 PlayerController::ZoomMap() const { return rightanglekey ? rightanglekey->readValue() : Vec2{}; }

// The stick's geometry is worked out in screen pixels; its pieces are laid out in the
// units of their canvas, which scales with the screen.
Vec2 PlayerController::toCanvas(const FloatingJoystick* stick, Vec2 pixels) const {
  // At a scale factor of 2, 300 pixels become 150 canvas units. No canvas, or a factor of zero or
  // less, leaves the numbers as they are.
  const Canvas* canvas = stick ? stick->object().getComponentInParent<Canvas>() : nullptr;
  const float scale = canvas ? canvas->scaleFactor() : 1.0f;
  return scale > 0.0f ? Vec2{pixels.x / scale, pixels.y / scale} : pixels;
}

// Keeps the whole stick on screen by holding its centre half a stick from the edges. With a 300 by
// 300 stick, a touch at (40, 60) is centred at (150, 150). The far x edge needs no limit because
// HandleFingerDown takes touches from the near half only.
Vec2 PlayerController::ClampStartPosition(Vec2 position) const {
  const InputSystem* input = InputSystem::current();
  const float screenHeight = input ? input->screenSize().y : 0.0f;
  const float x = std::max(position.x, joysticksize.x * 0.5f);
  float y = position.y;
  if (y < joysticksize.y * 0.5f) y = joysticksize.y * 0.5f;
  else if (y > screenHeight - joysticksize.y * 0.5f) y = screenHeight - joysticksize.y * 0.5f;
  return {x, y};
}

void PlayerController::HandleFingerDown(const Finger& finger) {
  const PlayerMotor* hero = motor.get();
  const GameManager* manager = GameManager::INSTANCE.get();
  if (!hero || hero->isdead || hero->startbossfight || paused() || inventoryOpen() || isshowmap) return;
  // While one finger holds the stick, further fingers are ignored.
  if ((manager && manager->controltype == 1) || movementfinger) return;
  const InputSystem* input = InputSystem::current();
  if (!input) return;
  const Vec2 screen = input->screenSize();
  // Only the quarter of the screen next to the coordinate origin starts the stick.
  if (finger.screenPosition.x > screen.x * 0.5f || finger.screenPosition.y > screen.y * 0.5f) return;
  // The finger is claimed before the stick is looked up, so it counts as the movement finger even
  // when there is no stick to show.
  movementfinger = finger.sourceId;
  setHeroMovement({0.0f, 0.0f});
  FloatingJoystick* stick = joystick.get();
  if (!stick || !stick->joystickobj) return;
  // Kept in pixels, since finger positions are in pixels too; only what is laid out goes through
  // toCanvas.
  joystickCentre_ = ClampStartPosition(finger.screenPosition);
  stick->joystickobj->sizeDelta = toCanvas(stick, joysticksize);
  stick->joystickobj->anchoredPosition = toCanvas(stick, joystickCentre_);
  stick->showImages(true);
}

void PlayerController::HandleFingerMove(const Finger& finger) {
  if (!movementfinger || *movementfinger != finger.sourceId) return;
  const PlayerMotor* hero = motor.get();
  if ((hero && hero->startbossfight) || isshowmap) return;
  FloatingJoystick* stick = joystick.get();
  if (!stick || !stick->joystickobj) return;
  // The knob's reach is a quarter of the stick's width. joysticksize.x must be above zero, as the
  // deflection is divided by this.
  const float r = joysticksize.x * 0.25f;
  Vec2 d = finger.screenPosition - joystickCentre_;
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  // Pulls a longer drag back to the rim in the same direction. With r = 75, a drag of (90, 120)
  // has length 150 and becomes (45, 60): the deflection is (0.6, 0.8) and the hero gets (1, 0.8).
  if (length > r) d = {d.x / length * r, d.y / length * r};
  if (stick->knob) stick->knob->anchoredPosition = toCanvas(stick, d);
  stick->deflection = {d.x / r, d.y / r};
  // The per-frame Move read must see the finger too, or it would undo this at once.
  if (InputSystem* input = InputSystem::current()) input->setVirtualAction("Player/Move", stick->deflection);
  setHeroMovement({signOf(d.x / r), d.y / r});
}

// Other fingers may lift without stopping the hero.
void PlayerController::HandleLoseFinger(const Finger& finger) {
  if (!movementfinger || *movementfinger != finger.sourceId) return;
  releaseStick();
  setHeroMovement({0.0f, 0.0f});
}

// Does nothing unless a finger holds the stick, so repeated calls do no harm. It resets the
// virtual action and the stick but not the hero's movement, which HandleLoseFinger zeroes itself.
void PlayerController::releaseStick() {
  if (!movementfinger) return;
  movementfinger.reset();
  if (InputSystem* input = InputSystem::current()) input->setVirtualAction("Player/Move", {});
  if (FloatingJoystick* stick = joystick.get()) {
    if (stick->knob) stick->knob->anchoredPosition = {};
    stick->deflection = {};
    stick->showImages(false);
  }
}

} // namespace duskrun
