/*
 * Binds the action document's names to the pointers that handlers use, and switches actions on and
 * off by map or for the whole document. The constructor does the name lookups once; the maps and
 * actions stay owned by the loaded asset. What is not found stays null, and the wrappers here turn
 * into no-ops or return false or null. Dispose ends the use of the asset and of every pointer
 * taken from it.
 */
#include "manager/PlayerInput.h"

#include "engine/core/Log.h"

namespace duskrun {
namespace {

// A null map returns quietly because the constructor has already logged it; otherwise one missing
// map would add a line for each of its actions. A name missing from a map that exists is logged
// here.
InputAction* lookUp(InputActionMap* map, const char* name) {
  if (!map) return nullptr;
  InputAction* action = map->findAction(name);
  if (!action) logError("input document: map \"", map->name(), "\" has no action \"", name, "\"");
  return action;
}

} // namespace

// Without an asset the constructor stops at once and leaves both groups at their null defaults.
PlayerInput::PlayerInput() : asset(InputActionAsset::load(kDocument)) {
  if (!asset) return;
  PlayerActions& p = Player;
  p.map = asset->findActionMap("Player");
  if (!p.map) logError("input document: no action map \"Player\"");
  p.Move = lookUp(p.map, "Move");
  p.Jump = lookUp(p.map, "Jump");
  p.Dash = lookUp(p.map, "Dash");
  p.Atk = lookUp(p.map, "Atk");
  p.S1 = lookUp(p.map, "S1");
  p.S2 = lookUp(p.map, "S2");
  p.S3 = lookUp(p.map, "S3");
  p.S4 = lookUp(p.map, "S4");
  p.Interact = lookUp(p.map, "Interact");
  p.UseSuppL = lookUp(p.map, "UseSuppL");
  p.UseSuppR = lookUp(p.map, "UseSuppR");
  p.RighAngle = lookUp(p.map, "RighAngle");
  p.Map = lookUp(p.map, "Map");

  UIActions& u = UI;
  u.map = asset->findActionMap("UI");
  if (!u.map) logError("input document: no action map \"UI\"");
  u.Navigate = lookUp(u.map, "Navigate");
  u.Submit = lookUp(u.map, "Submit");
  u.Cancel = lookUp(u.map, "Cancel");
  u.Point = lookUp(u.map, "Point");
  u.Click = lookUp(u.map, "Click");
  u.ScrollWheel = lookUp(u.map, "ScrollWheel");
  u.MiddleClick = lookUp(u.map, "MiddleClick");
  u.RightClick = lookUp(u.map, "RightClick");
  u.TrackedDevicePosition = lookUp(u.map, "TrackedDevicePosition");
  u.TrackedDeviceOrientation = lookUp(u.map, "TrackedDeviceOrientation");
  u.OpenSetting = lookUp(u.map, "OpenSetting");
  u.PressToStart = lookUp(u.map, "PressToStart");
  u.SelectedStage = lookUp(u.map, "SelectedStage");
  u.SelectedUpgrade = lookUp(u.map, "SelectedUpgrade");
  u.NextHeroes = lookUp(u.map, "NextHeroes");
  u.PreviousHeroes = lookUp(u.map, "PreviousHeroes");
  u.ChooseHeroes = lookUp(u.map, "ChooseHeroes");
  u.ScrollDown = lookUp(u.map, "ScrollDown");
  u.ScrollUp = lookUp(u.map, "ScrollUp");
  u.RightInfor = lookUp(u.map, "RightInfor");
  u.LeftInfor = lookUp(u.map, "LeftInfor");
  u.PauseGame = lookUp(u.map, "PauseGame");
  u.OpenInventory = lookUp(u.map, "OpenInventory");
  u.UseItem = lookUp(u.map, "UseItem");
}

PlayerInput::~PlayerInput() = default;

void PlayerInput::PlayerActions::Enable() const {
  if (map) map->enable();
}
void PlayerInput::PlayerActions::Disable() const {
  if (map) map->disable();
}
// A missing map reads as disabled.
bool PlayerInput::PlayerActions::enabled() const { return map && map->enabled(); }
void PlayerInput::UIActions::Enable() const {
  if (map) map->enable();
}
void PlayerInput::UIActions::Disable() const {
  if (map) map->disable();
}
bool PlayerInput::UIActions::enabled() const { return map && map->enabled(); }

// Looked up on first use and kept. A scheme that is not found leaves the cache null, so the next
// call searches again.
const InputControlScheme* PlayerInput::GamePadScheme() {
  if (!gamePadScheme_ && asset) gamePadScheme_ = asset->findControlScheme("GamePad");
  return gamePadScheme_;
}

const InputControlScheme* PlayerInput::KeyboardScheme() {
  if (!keyboardScheme_ && asset) keyboardScheme_ = asset->findControlScheme("Keyboard");
  return keyboardScheme_;
}

// Acts on the whole asset, unlike the Enable of Player or UI, which reaches just its own map.
void PlayerInput::Enable() const {
  if (asset) asset->enable();
}
void PlayerInput::Disable() const {
  if (asset) asset->disable();
}

// The pointers are cleared before the asset they point into is released. Afterwards valid() is
// false and calls here do nothing, so a second Dispose is harmless, but pointers copied out
// earlier must no longer be used.
void PlayerInput::Dispose() {
  Player = {};
  UI = {};
  gamePadScheme_ = keyboardScheme_ = nullptr;
  asset.reset();
}

} // namespace duskrun
