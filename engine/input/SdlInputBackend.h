#pragma once
// SDL's events turned into device controls and fingers: keys by name ("space",
// "downArrow"), mouse buttons, position and wheel, game controllers (hot-plugged,
// with the mapping lines shipped in content/), finger events, window size.
union SDL_Event;

#include <map>
#include <string>

namespace duskrun {

class InputSystem;
class InputDevice;

class SdlInputBackend {
public:
  explicit SdlInputBackend(InputSystem& system) : system_(system) {}
  ~SdlInputBackend();
  SdlInputBackend(const SdlInputBackend&) = delete;
  SdlInputBackend& operator=(const SdlInputBackend&) = delete;

  // Adds the controller mapping lines of a content file; returns how many SDL took.
  int loadMappings(const std::string& contentFile);
  // Opens controllers already plugged in when the game starts.
  void openPresentControllers();
  void handle(const SDL_Event& event);

  // The control name of an SDL scancode ("w", "space", "enter"), "" if unnamed.
  static std::string keyName(int scancode);
  // Whether this back end ever feeds that control ("Keyboard", "l"; "Gamepad",
  // "buttonSouth"; "Mouse", "position"): a binding to anything else can never fire.
  static bool knowsControl(const std::string& layout, const std::string& control);

private:
  void controllerAdded(int deviceIndex);
  void controllerRemoved(int instanceId);
  InputDevice& gamepad(int instanceId);
  void mouseButton(int button, bool down, int x, int y);
  void refreshScreenSize(unsigned windowId);

  InputSystem& system_;
  // SDL_GameController* by joystick instance id.
  std::map<int, void*> open_;
  bool mouseFingerDown_ = false;
};

} // namespace duskrun
