#pragma once
// The input layer's turn in the frame. It keeps the devices (keyboard, mouse,
// gamepads, touch, and the virtual devices the headless runner's scripts feed),
// evaluates every enabled action of every live action collection after each change,
// so a press and release inside one frame still start and cancel, follows the
// control scheme of the last device used, and owns the UI input module.
//
// Scripted input addresses actions by name ("Jump" or "Player/Jump"); a name that is
// a control path ("<Gamepad>/buttonSouth") presses that control on a scripted device
// of the layout instead, which is how scripts exercise bindings and schemes. Scripted
// finger positions are in the reference resolution (1280x720), measured from the
// lower-left corner like every finger position.
#include "engine/core/EngineSystem.h"
#include "engine/core/Event.h"
#include "engine/core/InputScript.h"
#include "engine/core/SystemRegistry.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputBindingOverrides.h"
#include "engine/input/InputControlNames.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputDeviceKind.h"
#include "engine/input/InputRebinder.h"
#include "engine/input/InputReading.h"
#include "engine/input/InputSettings.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/input/TouchInput.h"
#include "engine/input/UIInputModule.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;

namespace duskrun {

// A control an action is bound to, as a prompt shows it: the path (for an icon), the
// composite part it stands for ("up", "" for a plain binding) and its name.
struct BoundControl {
  std::string path;
  std::string part;
  std::string name;
};

class InputSystem : public EngineSystem, public ScriptedInputSink {
public:
  // `storedBindings`: the player's rebinds are read from and written to the
  // preferences (the game's own input system); otherwise they last as long as it.
  explicit InputSystem(const SystemConfig& config = {}, bool storedBindings = false);
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  static InputSystem* current();

  const InputSettings& settings() const { return settings_; }
  void setSettings(const InputSettings& settings) { settings_ = settings; }
  bool headless() const { return headless_; }

  // --- the frame -----------------------------------------------------------------------
  void platformEvent(const void* nativeEvent) override;
  void input() override;
  void apply(const std::vector<ScriptedInput>& events) override;
  // A scripted action must be one of a live collection or of an input-actions document
  // in content/Input; a control path must name a device layout and a control some
  // binding reads; a connected device must be a layout.
  std::string refusal(const ScriptedInput& event) const override;
  // Evaluates every enabled action now (the system does this after every change).
  void evaluateActions();
  std::int64_t frame() const;
  double time() const;

  // --- devices -------------------------------------------------------------------------
  InputDevice& keyboard() { return *keyboard_; }
  InputDevice& mouse() { return *mouse_; }
  const std::vector<std::unique_ptr<InputDevice>>& devices() const { return devices_; }
  InputDevice& addDevice(const std::string& layout, const std::string& name, bool scripted);
  // Disconnects (and forgets) a device; its held controls are released first.
  void removeDevice(InputDevice& device);
  InputDevice* findByNativeId(const std::string& layout, int nativeId) const;
  // Changes one control and lets the actions see it.
  void setControl(InputDevice& device, const std::string& control, Vec2 value);
  // Drives an action by name ("Jump", "Player/Move") in every collection, as on-screen
  // controls and input scripts do; (0, 0) lets go.
  void setVirtualAction(const std::string& action, Vec2 value);
  // One entry per gamepad slot ever filled; an unplugged pad leaves "" in its slot.
  std::vector<std::string> joystickNames() const { return joystickSlots_; }
  bool gamepadConnected() const;

  // --- readings --------------------------------------------------------------------------
  InputReading readAction(const InputAction& action) const;
  // The strongest control of that path over every connected device, or over only the
  // devices listed (by id) when a list is given.
  InputReading readControl(const InputControlPath& path, const std::vector<int>* onlyDevices = nullptr) const;

  // --- control schemes -------------------------------------------------------------------
  // The scheme ("GamePad", "Keyboard") of the device last used, "" before any.
  const std::string& currentControlScheme() const { return scheme_; }
  const std::string& lastUsedLayout() const { return lastLayout_; }
  Event<const std::string&> controlSchemeChanged;
  // A device came or went (connected flag tells which).
  Event<const InputDevice&> deviceChanged;

  // --- bindings ------------------------------------------------------------------------
  InputBindingOverrides& bindingOverrides() { return overrides_; }
  InputRebinder& rebinder() { return rebinder_; }
  // Every enabled action ignores what is held now until it is let go.
  void holdHeldControls();
  // The controls that trigger an action on that kind of device, in the document's
  // order (a composite as its parts), for prompts, hints and the controls screen.
  std::vector<BoundControl> boundControls(const InputAction& action, InputDeviceKind kind) const;
  // The kind of device the player last used; before any, the gamepad when one is
  // connected.
  InputDeviceKind activeDeviceKind() const;
  const InputControlNames& controlNames() const { return controlNames_; }

  TouchInput& touch() { return touch_; }
  UIInputModule& uiModule() { return *uiModule_; }

  // Screen size in pixels (finger and mouse positions are in it).
  Vec2 screenSize() const { return screenSize_; }
  void setScreenSize(Vec2 size);

private:
  friend class SdlInputBackend;
  void noteUsed(const InputDevice& device);
  void applyScripted(const ScriptedInput& event);
  InputDevice& scriptedDevice(const std::string& layout);
  void slotConnected(InputDevice& device);
  void slotDisconnected(InputDevice& device);
  void readBinding(const InputBinding& binding, const InputActionAsset& asset, InputReading& best) const;

  bool headless_;
  InputSettings settings_;
  // Before any collection is read, so the first ones get the player's rebinds too.
  InputBindingOverrides overrides_;
  InputRebinder rebinder_{*this};
  InputControlNames controlNames_;
  std::vector<std::unique_ptr<InputDevice>> devices_;
  InputDevice* keyboard_ = nullptr;
  InputDevice* mouse_ = nullptr;
  int nextDeviceId_ = 1;
  std::vector<std::string> joystickSlots_;
  std::map<int, size_t> slotOfDevice_;
  std::map<std::string, Vec2> scriptedActions_;
  std::vector<std::unique_ptr<SDL_Event>> pendingNative_;
  std::vector<ScriptedInput> pendingScripted_;
  std::string scheme_;
  std::string lastLayout_;
  Vec2 screenSize_{1280.0f, 720.0f};
  TouchInput touch_;
  SdlInputBackend backend_;
  std::unique_ptr<UIInputModule> uiModule_;
};

} // namespace duskrun
