/*
 * Holds one loaded action document and two groups of named pointers into it, one per action map. A
 * caller constructs it, enables a group or the whole document, and reads or subscribes to the
 * actions through the pointers. The asset owns what the pointers refer to, so they last until
 * Dispose or destruction. A pointer may be null when its name was not found, so test it before
 * use.
 */
#pragma once
// The accessor over the "PlayerInput" action document: creating one builds a fresh
// action collection and looks every action up once, so handlers hold plain pointers.
#include "engine/input/InputActionAsset.h"

#include <memory>
#include <string>

namespace duskrun {

// One instance is one owner of the actions. Its members must be used while the instance lives and
// before Dispose.
class PlayerInput {
public:
  static constexpr const char* kDocument = "Input/PlayerInput";

  // Non-owning pointers, so copying the group copies addresses and not actions: a copy shares
  // their state and does not keep the asset alive.
  struct PlayerActions {
    InputActionMap* map = nullptr;
    InputAction* Move = nullptr;
    InputAction* Jump = nullptr;
    InputAction* Dash = nullptr;
    InputAction* Atk = nullptr;
    InputAction* S1 = nullptr;
    InputAction* S2 = nullptr;
    InputAction* S3 = nullptr;
    InputAction* S4 = nullptr;
    InputAction* Interact = nullptr;
    InputAction* UseSuppL = nullptr;
    InputAction* UseSuppR = nullptr;
    InputAction* RighAngle = nullptr;
    InputAction* Map = nullptr;
    InputActionMap* Get() const { return map; }
    // Switches the whole map, not single actions; does nothing without a map.
    void Enable() const;
    void Disable() const;
    bool enabled() const;
  };

  struct UIActions {
    InputActionMap* map = nullptr;
    InputAction* Navigate = nullptr;
    InputAction* Submit = nullptr;
    InputAction* Cancel = nullptr;
    InputAction* Point = nullptr;
    InputAction* Click = nullptr;
    InputAction* ScrollWheel = nullptr;
    InputAction* MiddleClick = nullptr;
    InputAction* RightClick = nullptr;
    InputAction* TrackedDevicePosition = nullptr;
    InputAction* TrackedDeviceOrientation = nullptr;
    InputAction* OpenSetting = nullptr;
    InputAction* PressToStart = nullptr;
    InputAction* SelectedStage = nullptr;
    InputAction* SelectedUpgrade = nullptr;
    InputAction* NextHeroes = nullptr;
    InputAction* PreviousHeroes = nullptr;
    InputAction* ChooseHeroes = nullptr;
    InputAction* ScrollDown = nullptr;
    InputAction* ScrollUp = nullptr;
    InputAction* RightInfor = nullptr;
    InputAction* LeftInfor = nullptr;
    InputAction* PauseGame = nullptr;
    InputAction* OpenInventory = nullptr;
    InputAction* UseItem = nullptr;
    InputActionMap* Get() const { return map; }
    void Enable() const;
    void Disable() const;
    bool enabled() const;
  };

  PlayerInput();
  ~PlayerInput();
  // Not copyable, since the groups and cached schemes point into the one asset this object owns.
  PlayerInput(const PlayerInput&) = delete;
  PlayerInput& operator=(const PlayerInput&) = delete;

  // False when the document could not be read (already reported); every action is then null.
  bool valid() const { return asset != nullptr; }
  std::unique_ptr<InputActionAsset> asset;
  PlayerActions Player;
  UIActions UI;

  const InputControlScheme* GamePadScheme();
  const InputControlScheme* KeyboardScheme();
  // Searches the asset on each call, so prefer the ready pointers for frequent reads. Null after
  // Dispose.
  InputAction* FindAction(const std::string& name) const { return asset ? asset->findAction(name) : nullptr; }
  void Enable() const;
  void Disable() const;
  void Dispose();

private:
  // Filled by the scheme getters on first request and cleared by Dispose with the asset they
  // belong to.
  const InputControlScheme* gamePadScheme_ = nullptr;
  const InputControlScheme* keyboardScheme_ = nullptr;
};

} // namespace duskrun
