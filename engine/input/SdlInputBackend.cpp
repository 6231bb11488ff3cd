/*
 * Turns SDL events into named control values on the input system's keyboard, mouse and gamepad
 * devices, and into touch fingers. Events enter through handle, which picks the device, converts
 * the value and passes it on with setControl or a touch call. A gamepad is held together by SDL's
 * joystick instance id: it keys the open handles and is stored as the device's nativeId, so later
 * button, axis and removal events find the same pad. Pointer positions are flipped to a lower-left
 * origin using the system's screen size, so that size has to be current before a position is
 * converted.
 */
#include "engine/input/SdlInputBackend.h"

#include "engine/assets/Content.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/FileIO.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

namespace duskrun {
namespace {

struct KeyName {
  SDL_Scancode code;
  const char* name;
};

// Letters, digits and F1 to F12 need no row, because keyName works them out by arithmetic before
// it searches here. A key with neither a range nor a row has no name, and handle drops its events.
const KeyName kKeys[] = {
    {SDL_SCANCODE_SPACE, "space"},       {SDL_SCANCODE_RETURN, "enter"},        {SDL_SCANCODE_KP_ENTER, "numpadEnter"},
    {SDL_SCANCODE_ESCAPE, "escape"},     {SDL_SCANCODE_TAB, "tab"},             {SDL_SCANCODE_BACKSPACE, "backspace"},
    {SDL_SCANCODE_UP, "upArrow"},        {SDL_SCANCODE_DOWN, "downArrow"},      {SDL_SCANCODE_LEFT, "leftArrow"},
    {SDL_SCANCODE_RIGHT, "rightArrow"},  {SDL_SCANCODE_LSHIFT, "leftShift"},    {SDL_SCANCODE_RSHIFT, "rightShift"},
    {SDL_SCANCODE_LCTRL, "leftCtrl"},    {SDL_SCANCODE_RCTRL, "rightCtrl"},     {SDL_SCANCODE_LALT, "leftAlt"},
    {SDL_SCANCODE_RALT, "rightAlt"},     {SDL_SCANCODE_DELETE, "delete"},       {SDL_SCANCODE_HOME, "home"},
    {SDL_SCANCODE_END, "end"},           {SDL_SCANCODE_PAGEUP, "pageUp"},       {SDL_SCANCODE_PAGEDOWN, "pageDown"},
    {SDL_SCANCODE_MINUS, "minus"},       {SDL_SCANCODE_EQUALS, "equals"},       {SDL_SCANCODE_COMMA, "comma"},
    {SDL_SCANCODE_PERIOD, "period"},     {SDL_SCANCODE_SLASH, "slash"},         {SDL_SCANCODE_SEMICOLON, "semicolon"},
    {SDL_SCANCODE_APOSTROPHE, "quote"},  {SDL_SCANCODE_GRAVE, "backquote"},     {SDL_SCANCODE_LEFTBRACKET, "leftBracket"},
    {SDL_SCANCODE_RIGHTBRACKET, "rightBracket"}, {SDL_SCANCODE_BACKSLASH, "backslash"},
};

struct PadButton {
  SDL_GameControllerButton button;
  const char* name;
};

// Buttons by their place on the pad, not their letter, so every make reads alike.
const PadButton kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, "buttonSouth"},          {SDL_CONTROLLER_BUTTON_B, "buttonEast"},
    {SDL_CONTROLLER_BUTTON_X, "buttonWest"},           {SDL_CONTROLLER_BUTTON_Y, "buttonNorth"},
    {SDL_CONTROLLER_BUTTON_BACK, "select"},            {SDL_CONTROLLER_BUTTON_START, "start"},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, "leftStickPress"}, {SDL_CONTROLLER_BUTTON_RIGHTSTICK, "rightStickPress"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "leftShoulder"}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "rightShoulder"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "dpad/up"},        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "dpad/down"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "dpad/left"},    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "dpad/right"},
    {SDL_CONTROLLER_BUTTON_GUIDE, "home"},
};

// These names repeat the string literals in mouseButton and handle. knowsControl looks only here
// for the mouse, so a control added there must be added here too, or it is reported as unknown.
const char* const kMouseControls[] = {"leftButton", "rightButton", "middleButton", "backButton", "forwardButton",
                                      "position",   "delta",       "scroll"};
const char* const kPadAxes[] = {"leftStick", "rightStick", "leftTrigger", "rightTrigger", "dpad"};

// A Sint16 reaches one step further down than up: -32768 / 32767 is about -1.00003, which the
// clamp brings back to -1. A value of 16384 gives about 0.5.
float axisValue(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

} // namespace

// open_ owns the SDL handles, so pads still connected when the back end goes are closed here. They
// are stored as void*, hence the cast.
SdlInputBackend::~SdlInputBackend() {
  for (auto& [id, controller] : open_) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
}

std::string SdlInputBackend::keyName(int scancode) {
  // SDL numbers A to Z without gaps, so the distance from A carries over to 'a': the scancode for
  // C is two past A and gives "c".
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return std::string(1, static_cast<char>('a' + scancode - SDL_SCANCODE_A));
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return std::string(1, static_cast<char>('1' + scancode - SDL_SCANCODE_1));
  // SDL places 0 after 9 rather than before 1, so the digit arithmetic above would turn it into
  // ':'.
  if (scancode == SDL_SCANCODE_0) return "0";
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return "f" + std::to_string(1 + scancode - SDL_SCANCODE_F1);
  for (const auto& k : kKeys)
    if (k.code == scancode) return k.name;
  return "";
}

bool SdlInputBackend::knowsControl(const std::string& layout, const std::string& control) {
  // keyName returns "" for unnamed scancodes, so without this check an empty control would match
  // one of those and pass as a key.
  if (control.empty()) return false;
  if (layout == "Keyboard") {
    // Asking keyName about each scancode keeps this answer in step with the names handle sends,
    // without a second list of letters and digits.
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
      if (keyName(code) == control) return true;
    return false;
  }
  if (layout == "Mouse") return std::find(std::begin(kMouseControls), std::end(kMouseControls), control) != std::end(kMouseControls);
  if (layout == "Gamepad") {
    for (const auto& b : kPadButtons)
      if (control == b.name) return true;
    return std::find(std::begin(kPadAxes), std::end(kPadAxes), control) != std::end(kPadAxes);
  }
  return false;
}

// Takes one mapping per line. A refused line is logged and skipped, so a bad entry does not lose
// the ones after it.
int SdlInputBackend::loadMappings(const std::string& contentFile) {
  const auto path = Content::instance().root() / contentFile;
  auto text = readFile(path);
  if (!text) {
    logWarning(path.string(), ": no controller mapping file; only SDL's built-in pads are known");
    return 0;
  }
  int added = 0;
  size_t start = 0, lineNo = 0;
  while (start < text->size()) {
    size_t end = text->find('\n', start);
    // A last line without a newline ends at the text's size; start then becomes size + 1 and the
    // loop stops.
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(start, end - start);
    start = end + 1;
    // Counted before blank and comment lines are skipped, so the number in a warning matches the
    // line in the file.
    ++lineNo;
    // Splitting at '\n' leaves the '\r' of a CRLF ending behind, and a blank line would then not
    // look empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // SDL returns 1 for a new mapping, 0 for one that updates a known pad and -1 on error, so
    // updates count as added too.
    if (SDL_GameControllerAddMapping(line.c_str()) < 0) {
      logWarning(path.string(), ":", lineNo, ": SDL refused the mapping: ", SDL_GetError());
      continue;
    }
    ++added;
  }
  return added;
}

void SdlInputBackend::openPresentControllers() {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  // Pads already plugged in also raise "added" events; opening twice is harmless
  // because controllerAdded skips pads it has open.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) controllerAdded(i);
}

// Takes a device index, which can shift as pads come and go. Once the pad is open, the instance id
// is used instead, because it stays the same while the pad is connected.
void SdlInputBackend::controllerAdded(int deviceIndex) {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    logWarning("a controller was plugged in but game controllers are not started");
    return;
  }
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // A negative instance means SDL could not resolve the index, so there is nothing to look up.
  // Skipping an open pad keeps it from getting a second device.
  if (instance >= 0 && open_.count(instance)) return;
  if (!SDL_IsGameController(deviceIndex)) {
    const char* name = SDL_JoystickNameForIndex(deviceIndex);
    logWarning("joystick \"", name ? name : "?", "\" has no controller mapping and is ignored");
    return;
  }
  // SDL sends button and axis events only for controllers that have been opened.
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    logWarning("cannot open controller ", deviceIndex, ": ", SDL_GetError());
    return;
  }
  const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  open_[id] = controller;
  const char* name = SDL_GameControllerName(controller);
  InputDevice& device = system_.addDevice("Gamepad", name ? name : "Gamepad", false);
  // From here on gamepad and controllerRemoved can find this device by the id their events carry.
  device.nativeId = id;
  logInfo("controller connected: ", device.name());
}

// The handle and the device are looked up separately, because a device made by gamepad has no
// entry in open_.
void SdlInputBackend::controllerRemoved(int instanceId) {
  if (auto it = open_.find(instanceId); it != open_.end()) {
    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
    open_.erase(it);
  }
  if (InputDevice* device = system_.findByNativeId("Gamepad", instanceId)) {
    logInfo("controller disconnected: ", device->name());
    system_.removeDevice(*device);
  }
}

InputDevice& SdlInputBackend::gamepad(int instanceId) {
  if (InputDevice* device = system_.findByNativeId("Gamepad", instanceId)) return *device;
  // A pad whose "added" event we never saw (opened before us) is still a pad.
  InputDevice& device = system_.addDevice("Gamepad", "Gamepad", false);
  // With the id stored, the pad's next event finds this device instead of adding another.
  device.nativeId = instanceId;
  return device;
}

// Leaves the stored size alone when video is not started or the id matches no window.
void SdlInputBackend::refreshScreenSize(unsigned windowId) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    system_.setScreenSize({static_cast<float>(w), static_cast<float>(h)});
  }
}

// Sets the position before the button, so whatever reacts to the press already sees where it
// happened.
void SdlInputBackend::mouseButton(int button, bool down, int x, int y) {
  const char* control = button == SDL_BUTTON_LEFT     ? "leftButton"
                        : button == SDL_BUTTON_RIGHT  ? "rightButton"
                        : button == SDL_BUTTON_MIDDLE ? "middleButton"
                        : button == SDL_BUTTON_X1     ? "backButton"
                        : button == SDL_BUTTON_X2     ? "forwardButton"
                                                      : nullptr;
  // SDL counts y down from the top: at a screen height of 720, a y of 100 becomes 620.
  const Vec2 position{static_cast<float>(x), system_.screenSize().y - static_cast<float>(y)};
  system_.setControl(system_.mouse(), "position", position);
  // A button outside the five named above still updates the position but sets no button control.
  if (control) system_.setControl(system_.mouse(), control, {down ? 1.0f : 0.0f, 0.0f});
  if (button == SDL_BUTTON_LEFT && system_.settings().mouseAsFinger) {
    if (down) system_.touch().down(TouchInput::kMouseFinger, position, system_.time());
    else system_.touch().up(TouchInput::kMouseFinger, position);
    mouseFingerDown_ = down;
  }
}

void SdlInputBackend::handle(const SDL_Event& event) {
  switch (event.type) {
  case SDL_KEYDOWN:
  case SDL_KEYUP: {
    // A held key makes SDL send further key-downs; the control is already at 1, so they carry
    // nothing new.
    if (event.key.repeat) return;
    const std::string name = keyName(event.key.keysym.scancode);
    if (!name.empty()) system_.setControl(system_.keyboard(), name, {event.type == SDL_KEYDOWN ? 1.0f : 0.0f, 0.0f});
    return;
  }
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    // SDL can also make mouse events out of touches. Those touches arrive as finger events as
    // well, so taking both would count them twice.
    if (event.button.which == SDL_TOUCH_MOUSEID) return;
    mouseButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN, event.button.x, event.button.y);
    return;
  case SDL_MOUSEMOTION: {
    if (event.motion.which == SDL_TOUCH_MOUSEID) return;
    const Vec2 position{static_cast<float>(event.motion.x), system_.screenSize().y - static_cast<float>(event.motion.y)};
    system_.setControl(system_.mouse(), "position", position);
    // Adds to the value already there, since several motion events can arrive before it is read:
    // from zero, an xrel of 3 and then 5 make 8. yrel is negated so that up is positive.
    system_.setControl(system_.mouse(), "delta",
                       system_.mouse().raw("delta") + Vec2{static_cast<float>(event.motion.xrel), -static_cast<float>(event.motion.yrel)});
    if (mouseFingerDown_) system_.touch().move(TouchInput::kMouseFinger, position);
    return;
  }
  case SDL_MOUSEWHEEL: {
    if (event.wheel.which == SDL_TOUCH_MOUSEID) return;
    // A flipped wheel reports its values with the opposite sign, so multiplying by -1 gives both
    // modes the same direction.
    const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    system_.setControl(system_.mouse(), "scroll",
                       system_.mouse().raw("scroll") + Vec2{event.wheel.preciseX * flip, event.wheel.preciseY * flip});
    return;
  }
  case SDL_CONTROLLERDEVICEADDED:
    // For an added event SDL's which is a device index; for the removed, button and axis events it
    // is the instance id. The two must not be mixed.
    controllerAdded(event.cdevice.which);
    return;
  case SDL_CONTROLLERDEVICEREMOVED:
    controllerRemoved(event.cdevice.which);
    return;
  case SDL_CONTROLLERBUTTONDOWN:
  case SDL_CONTROLLERBUTTONUP: {
    // gamepad is called only after a match, so a button missing from the table does not create a
    // device.
    for (const auto& b : kPadButtons)
      if (b.button == event.cbutton.button) {
        system_.setControl(gamepad(event.cbutton.which), b.name,
                           {event.type == SDL_CONTROLLERBUTTONDOWN ? 1.0f : 0.0f, 0.0f});
        return;
      }
    return;
  }
  case SDL_CONTROLLERAXISMOTION: {
    InputDevice& pad = gamepad(event.caxis.which);
    const float v = axisValue(event.caxis.value);
    // SDL's stick y grows downwards; actions read up as positive.
    switch (event.caxis.axis) {
    // An event carries one axis, so the stick's other half is read back from the control's current
    // raw value to keep it unchanged.
    case SDL_CONTROLLER_AXIS_LEFTX: system_.setControl(pad, "leftStick", {v, pad.raw("leftStick").y}); break;
    case SDL_CONTROLLER_AXIS_LEFTY: system_.setControl(pad, "leftStick", {pad.raw("leftStick").x, -v}); break;
    case SDL_CONTROLLER_AXIS_RIGHTX: system_.setControl(pad, "rightStick", {v, pad.raw("rightStick").y}); break;
    case SDL_CONTROLLER_AXIS_RIGHTY: system_.setControl(pad, "rightStick", {pad.raw("rightStick").x, -v}); break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: system_.setControl(pad, "leftTrigger", {std::max(0.0f, v), 0.0f}); break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: system_.setControl(pad, "rightTrigger", {std::max(0.0f, v), 0.0f}); break;
    default: break;
    }
    return;
  }
  case SDL_FINGERDOWN:
  case SDL_FINGERMOTION:
  case SDL_FINGERUP: {
    // Done before the position is worked out, because the finger's 0..1 coordinates are scaled by
    // the screen size. Without a window id the last known size is used.
    if (event.tfinger.windowID) refreshScreenSize(event.tfinger.windowID);
    // With a size of 800 by 600, SDL's (0.25, 0.25) becomes (200, 450).
    const Vec2 size = system_.screenSize();
    // SDL gives 0..1 from the top-left; fingers are pixels from the lower-left.
    const Vec2 position{event.tfinger.x * size.x, (1.0f - event.tfinger.y) * size.y};
    const long long id = static_cast<long long>(event.tfinger.fingerId);
    if (event.type == SDL_FINGERDOWN) system_.touch().down(id, position, system_.time());
    else if (event.type == SDL_FINGERMOTION) system_.touch().move(id, position);
    else system_.touch().up(id, position);
    return;
  }
  case SDL_WINDOWEVENT:
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED)
      system_.setScreenSize({static_cast<float>(event.window.data1), static_cast<float>(event.window.data2)});
    else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      // Keys let go while another window has focus would otherwise stay held.
      system_.keyboard().releaseAll();
      system_.touch().releaseAll();
      mouseFingerDown_ = false;
    }
    return;
  default:
    return;
  }
}

} // namespace duskrun
