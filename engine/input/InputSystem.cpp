/*
 * Collects platform and scripted events as they arrive and plays them out once per frame,
 * evaluating the actions after each one. An event changes a control of a device, a finger or a
 * named virtual value; actions do not receive events but read the current state, taking the
 * strongest of their bindings and virtual values. Each control change also passes the rebinder,
 * and while that listens, evaluation is suspended. Devices are owned here, and the keyboard and
 * mouse last as long as the system, since plain pointers to them are kept. Callbacks run in the
 * middle of this work, so queues and collections are copied or moved out before they are walked.
 */
#include "engine/input/InputSystem.h"

#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>

namespace duskrun {
namespace {
// Does not own the system. The newest one constructed sets it, and a destructor clears it only
// when it still points to that system.
InputSystem* currentSystem = nullptr;
}

// The registered system passes true for stored bindings; one constructed directly has to ask for
// that.
DUSKRUN_SYSTEM(InputSystem, 100) { return std::make_unique<InputSystem>(config, true); }

InputSystem::InputSystem(const SystemConfig& config, bool storedBindings)
    : headless_(config.headless), overrides_(storedBindings), backend_(*this) {
  if (currentSystem) logWarning("a second input system was created; the newest one takes the devices");
  currentSystem = this;
  // Settings are read before the controllers are opened below, because they name the mapping
  // resource, and the mappings are loaded before any present controller is opened.
  settings_ = InputSettings::load("Input/InputSettings");
  controlNames_ = InputControlNames::load("Input/ControlNames");
  keyboard_ = &addDevice("Keyboard", "Keyboard", false);
  mouse_ = &addDevice("Mouse", "Mouse", false);
  if (!headless_) {
    // Fingers are read as fingers; SDL must not also turn them into mouse clicks.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (!settings_.controllerMappings.empty()) backend_.loadMappings(settings_.controllerMappings);
    backend_.openPresentControllers();
  }
  uiModule_ = std::make_unique<UIInputModule>();
  ScriptedInputSink::setCurrent(this);
}

InputSystem::~InputSystem() {
  if (Engine::exists()) Engine::current().removeSystem(this);
  if (ScriptedInputSink::current() == this) ScriptedInputSink::setCurrent(nullptr);
  // The UI module goes first, while the devices, the touch state and the current-system pointer
  // are still in place.
  uiModule_.reset();
  if (currentSystem == this) currentSystem = nullptr;
}

InputSystem* InputSystem::current() { return currentSystem; }

// Without an engine both the frame number and the time read as zero. The time is the unscaled one,
// so a slowed or paused game does not stretch the rebind timeout.
std::int64_t InputSystem::frame() const { return Engine::exists() ? Engine::current().time().frameCount : 0; }
double InputSystem::time() const { return Engine::exists() ? Engine::current().time().unscaledTime : 0.0; }

void InputSystem::platformEvent(const void* nativeEvent) {
  if (!nativeEvent) return;
  // The event is copied, so the caller's storage may be reused as soon as this returns. It is
  // handled in the next input() call.
  pendingNative_.push_back(std::make_unique<SDL_Event>(*static_cast<const SDL_Event*>(nativeEvent)));
}

void InputSystem::apply(const std::vector<ScriptedInput>& events) {
  pendingScripted_.insert(pendingScripted_.end(), events.begin(), events.end());
}

namespace {

// The layouts scripts may name: what the game's bindings and scripted devices use.
bool isScriptableLayout(const std::string& layout) {
  return layout == "Keyboard" || layout == "Mouse" || layout == "Gamepad";
}

// Whether a binding of that layout reads the control, or a part or whole of it
// ("dpad" for "dpad/down").
bool reads(const InputControlPath& bound, const InputControlPath& asked) {
  if (bound.layout != asked.layout) return false;
  const std::string& a = bound.control;
  const std::string& b = asked.control;
  // The slash test makes whole path steps match: "dpad" and "dpad/down" match either way round,
  // but "leftStick" does not match "leftStickPress".
  return a == b || (a.size() > b.size() && a.starts_with(b) && a[b.size()] == '/') ||
         (b.size() > a.size() && b.starts_with(a) && b[a.size()] == '/');
}

} // namespace

// An empty string means the event is accepted; otherwise the text says what is wrong with it.
// Nothing is applied here.
std::string InputSystem::refusal(const ScriptedInput& event) const {
  using Kind = ScriptedInput::Kind;
  // Every collection the game could make: the live ones and the documents in content.
  std::vector<std::unique_ptr<InputActionAsset>> documents;
  // The documents in content are read only when a press, release or axis event needs them, and are
  // kept for the rest of the call because the returned list holds plain pointers into them.
  const auto everyAsset = [&] {
    std::vector<const InputActionAsset*> assets(InputActionAsset::live().begin(), InputActionAsset::live().end());
    if (documents.empty()) {
      for (const auto& path : Content::instance().list("Input")) {
        const auto doc = Content::instance().loadJson(path);
        if (doc && doc->is_object() && doc->value("type", "") == "InputActions")
          if (auto asset = InputActionAsset::fromJson(*doc, path + ".json")) documents.push_back(std::move(asset));
      }
    }
    for (const auto& asset : documents) assets.push_back(asset.get());
    return assets;
  };
  switch (event.kind) {
  case Kind::Press:
  case Kind::Release:
  case Kind::Axis: {
    InputControlPath path;
    // A name that parses as a control path is judged as a control, never as an action;
    // applyScripted makes the same choice.
    if (InputControlPath::parse(event.name, path)) {
      if (path.layout == "Touchscreen") return "fingers are scripted with \"fingers\", not \"" + event.name + "\"";
      if (!isScriptableLayout(path.layout))
        return "unknown device \"" + path.layout + "\" in \"" + event.name + "\" (Keyboard, Mouse or Gamepad)";
      for (const InputActionAsset* asset : everyAsset())
        for (const auto& [action, binding] : asset->bindings()) {
          if (reads(binding->control, path)) return {};
          for (const auto& part : binding->parts)
            if (reads(part.control, path)) return {};
        }
      return "no action reads \"" + event.name + "\"";
    }
    for (const InputActionAsset* asset : everyAsset())
      if (asset->findAction(event.name)) return {};
    return "unknown action \"" + event.name + "\"";
  }
  case Kind::Connect:
  case Kind::Disconnect:
    if (isScriptableLayout(event.name)) return {};
    return "unknown device \"" + event.name + "\" (Keyboard, Mouse or Gamepad)";
  case Kind::FingerDown:
  case Kind::FingerMove:
  case Kind::FingerUp:
    return {};
  }
  return {};
}

// Deltas are cleared first so that last frame's mouse movement is not read again. The first
// evaluation then covers held controls and the passing of time even when no event came. Platform
// events are played before scripted ones.
void InputSystem::input() {
  for (auto& device : devices_) device->clearFrameDeltas();
  rebinder_.tick(time());
  evaluateActions();
  // Taken out first: a callback may feed more input, which then waits for next frame.
  auto native = std::move(pendingNative_);
  // A moved-from vector is only promised to be valid, not empty, so it is cleared before callbacks
  // can add to it.
  pendingNative_.clear();
  for (const auto& event : native) {
    backend_.handle(*event);
    evaluateActions();
  }
  auto scripted = std::move(pendingScripted_);
  pendingScripted_.clear();
  for (const auto& event : scripted) {
    applyScripted(event);
    evaluateActions();
  }
}

void InputSystem::evaluateActions() {
  // While a rebind listens, the control pressed is an answer, not a command.
  if (rebinder_.listening()) return;
  // Callbacks may create, enable or destroy collections while this runs.
  std::vector<std::pair<InputActionAsset*, std::shared_ptr<bool>>> assets;
  // The alive flag is shared, so it can still be read after its collection is destroyed. A
  // collection created during the pass waits for the next one.
  for (InputActionAsset* asset : InputActionAsset::live()) assets.emplace_back(asset, asset->aliveFlag());
  const double now = time();
  const std::int64_t frameNumber = frame();
  for (auto& [asset, alive] : assets) {
    if (!*alive) continue;
    // The flag is tested before each access to the collection, since the action just evaluated may
    // have destroyed it. Indexes with a fresh size check also survive a list that grows.
    for (size_t m = 0; *alive && m < asset->maps().size(); ++m) {
      InputActionMap& map = *asset->maps()[m];
      for (size_t a = 0; *alive && a < map.actions().size(); ++a) {
        InputAction& action = *map.actions()[a];
        if (action.enabled()) action.evaluate(readAction(action), now, frameNumber);
      }
    }
  }
}

// Ids count up and are not reused, so an id kept elsewhere cannot come to mean a later device. The
// reference stays valid while the list grows because the devices are held by pointer. A gamepad
// gets its slot before the event, so listeners already find it in joystickNames().
InputDevice& InputSystem::addDevice(const std::string& layout, const std::string& name, bool scripted) {
  devices_.push_back(std::make_unique<InputDevice>(nextDeviceId_++, layout, name, scripted));
  InputDevice& device = *devices_.back();
  if (layout == "Gamepad") slotConnected(device);
  deviceChanged.invoke(device);
  return device;
}

void InputSystem::removeDevice(InputDevice& device) {
  // Keyboard and mouse are only marked as disconnected; erasing them would leave keyboard_ and
  // mouse_ dangling. A scripted connect can bring them back.
  if (&device == keyboard_ || &device == mouse_) {
    device.setConnected(false);
    deviceChanged.invoke(device);
    evaluateActions();
    return;
  }
  // Readings skip a disconnected device, so the flag alone makes its held controls read as zero in
  // the evaluation below. The device is erased last because listeners are handed a reference to
  // it; the caller's reference is dead after this call.
  device.setConnected(false);
  if (device.layout() == "Gamepad") slotDisconnected(device);
  deviceChanged.invoke(device);
  // Held buttons of the pad are released before it goes, so actions cancel.
  evaluateActions();
  std::erase_if(devices_, [&](const auto& d) { return d.get() == &device; });
}

// Scripted devices are passed over, so a platform event cannot reach one by its native id. Null
// when nothing matches.
InputDevice* InputSystem::findByNativeId(const std::string& layout, int nativeId) const {
  for (const auto& d : devices_)
    if (d->layout() == layout && d->nativeId == nativeId && !d->scripted()) return d.get();
  return nullptr;
}

// The first empty slot is reused before the list grows. With pads A and B, unplugging A leaves "",
// B; a new pad C then takes slot 0 and B stays in slot 1.
void InputSystem::slotConnected(InputDevice& device) {
  for (size_t i = 0; i < joystickSlots_.size(); ++i)
    if (joystickSlots_[i].empty()) {
      joystickSlots_[i] = device.name();
      slotOfDevice_[device.id()] = i;
      return;
    }
  slotOfDevice_[device.id()] = joystickSlots_.size();
  joystickSlots_.push_back(device.name());
}

void InputSystem::slotDisconnected(InputDevice& device) {
  auto it = slotOfDevice_.find(device.id());
  if (it == slotOfDevice_.end()) return;
  // The entry is emptied, not erased, because slotOfDevice_ holds indexes that would shift for the
  // pads after it.
  joystickSlots_[it->second].clear();
  slotOfDevice_.erase(it);
}

bool InputSystem::gamepadConnected() const {
  for (const auto& d : devices_)
    if (d->layout() == "Gamepad" && d->connected()) return true;
  return false;
}

void InputSystem::setControl(InputDevice& device, const std::string& control, Vec2 value) {
  // The old value has to be read before the new one is stored: the rebinder is given both, to tell
  // a fresh press from a control already held.
  const Vec2 before = device.raw(control);
  device.set(control, value);
  if (!device.connected()) return;
  rebinder_.controlChanged(device, control, before, value);
  // The rebinder got the raw values, but whether the device counts as used is judged on the
  // processed reading, so a control that reads as zero does not switch the scheme.
  const Vec2 seen = device.read(control, settings_);
  const bool analog = control == "leftStick" || control == "rightStick" || control == "position" ||
                      control == "scroll" || control == "delta";
  // Sticks and scrolling count from any reading above zero, mouse position and delta never do, and
  // everything else counts from the press point. With the default 0.5, a trigger at 0.3 leaves the
  // scheme alone.
  if (analog ? seen.length() > 0.0f && control != "position" && control != "delta" : seen.length() >= settings_.pressPoint)
    noteUsed(device);
}

// The first scheme that needs this layout, in the order of the live collections, decides. The
// event fires only when the name changes, so it is not repeated for every press. With no fitting
// scheme the old name stays, though the last layout has moved on.
void InputSystem::noteUsed(const InputDevice& device) {
  lastLayout_ = device.layout();
  for (InputActionAsset* asset : InputActionAsset::live())
    for (const auto& scheme : asset->controlSchemes())
      if (scheme.needsDevice(device.layout())) {
        if (scheme.name != scheme_) {
          scheme_ = scheme.name;
          controlSchemeChanged.invoke(scheme_);
        }
        return;
      }
}

void InputSystem::holdHeldControls() {
  for (InputActionAsset* asset : InputActionAsset::live())
    asset->forEachAction([](InputAction& action) { action.holdUntilReleased(); });
}

std::vector<BoundControl> InputSystem::boundControls(const InputAction& action, InputDeviceKind kind) const {
  std::vector<BoundControl> out;
  auto add = [&](const std::string& defaultPath, const std::string& path, const std::string& part) {
    InputControlPath control;
    // The default path decides the device kind, but the path returned is the one bound now, so a
    // prompt shows the player's rebind.
    if (InputControlPath::parse(defaultPath, control) && deviceKindOf(control.layout) == kind)
      out.push_back({path, part, controlNames_.displayName(path)});
  };
  for (const InputBinding& b : action.bindings()) {
    if (!b.isComposite()) add(b.defaultPath, b.path, "");
    for (const InputBindingPart& p : b.parts) add(p.defaultPath, p.path, p.part);
  }
  return out;
}

InputDeviceKind InputSystem::activeDeviceKind() const {
  const InputDeviceKind last = deviceKindOf(lastLayout_);
  // When the last layout gives no device kind, as before any use, a connected gamepad is preferred
  // over keyboard and mouse.
  if (last != InputDeviceKind::None) return last;
  return gamepadConnected() ? InputDeviceKind::Gamepad : InputDeviceKind::KeyboardMouse;
}

void InputSystem::setScreenSize(Vec2 size) {
  // A size with a zero or negative side is ignored and the last good one stays, as scripted finger
  // positions are scaled by it.
  if (size.x > 0 && size.y > 0) screenSize_ = size;
}

// Compares squared lengths, which orders them the same without a square root. The comparison is
// strict: on a tie the earlier device wins, and when everything is at rest the reading stays
// empty, with no control or device named.
InputReading InputSystem::readControl(const InputControlPath& path, const std::vector<int>* onlyDevices) const {
  InputReading best;
  for (const auto& device : devices_) {
    if (!device->connected() || device->layout() != path.layout) continue;
    if (onlyDevices && std::find(onlyDevices->begin(), onlyDevices->end(), device->id()) == onlyDevices->end()) continue;
    const Vec2 v = device->read(path.control, settings_);
    if (v.sqrLength() > best.value.sqrLength()) {
      best.value = v;
      best.control = "<" + path.layout + ">/" + path.control;
      best.layout = device->layout();
      best.device = device->name();
    }
  }
  return best;
}

void InputSystem::readBinding(const InputBinding& binding, const InputActionAsset& asset, InputReading& best) const {
  const auto& mask = asset.bindingMask();
  const std::vector<int>* only = asset.devices() ? &*asset.devices() : nullptr;
  // A binding or part without groups passes any mask; one with groups must list the mask's group.
  auto masked = [&](const std::vector<std::string>& groups) {
    return mask && !groups.empty() && std::find(groups.begin(), groups.end(), *mask) == groups.end();
  };
  if (masked(binding.groups)) return;
  InputReading reading;
  if (binding.isComposite()) {
    Vec2 v{};
    float strongest = 0.0f;
    for (const auto& part : binding.parts) {
      if (masked(part.groups)) continue;
      const InputReading r = readControl(part.control, only);
      const float amount = r.value.x;
      // Parts are read as buttons through x alone, and a part at rest adds nothing. Opposite parts
      // cancel: up and down both at 1 leave y at 0.
      if (amount <= 0.0f) continue;
      if (part.part == "up") v.y += amount;
      else if (part.part == "down") v.y -= amount;
      else if (part.part == "left") v.x -= amount;
      else if (part.part == "right") v.x += amount;
      // The strongest part gives the reading its control and device names; on a tie the earlier
      // part keeps them. Up and right at 1 sum to (1, 1), which is shortened to about (0.71,
      // 0.71).
      if (amount > strongest) {
        strongest = amount;
        reading.control = r.control;
        reading.layout = r.layout;
        reading.device = r.device;
      }
    }
    // Diagonals are as long as straight moves.
    reading.value = v.sqrLength() > 1.0f ? v.normalized() : v;
  } else {
    reading = readControl(binding.control, only);
  }
  // Strictly greater, so of two equally strong bindings the earlier one is reported.
  if (reading.value.sqrLength() > best.value.sqrLength()) best = reading;
}

void InputSystem::setVirtualAction(const std::string& action, Vec2 value) {
  // The value holds over frames until a zero arrives. Zero removes the entry, so the map holds
  // only what is being driven.
  if (value.sqrLength() == 0.0f) scriptedActions_.erase(action);
  else scriptedActions_[action] = value;
}

InputReading InputSystem::readAction(const InputAction& action) const {
  InputReading best;
  const InputActionAsset& asset = action.map().asset();
  for (const auto& binding : action.bindings()) readBinding(binding, asset, best);
  // The short name drives actions of that name in every map, the full name only the one in its
  // map. A virtual value must be stronger than the real controls to replace them; on a tie the
  // real control is reported.
  for (const std::string& key : {action.name(), action.fullName()}) {
    auto it = scriptedActions_.find(key);
    if (it != scriptedActions_.end() && it->second.sqrLength() > best.value.sqrLength()) {
      best.value = it->second;
      best.control = "<Virtual>/" + action.name();
      best.layout = "Virtual";
      best.device = "Virtual";
    }
  }
  return best;
}

// Creates the device on first use, so a script may press a gamepad control without connecting one
// first; deviceChanged then fires as for a real pad.
InputDevice& InputSystem::scriptedDevice(const std::string& layout) {
  for (const auto& d : devices_)
    if (d->scripted() && d->layout() == layout) return *d;
  return addDevice(layout, "Scripted " + layout, true);
}

void InputSystem::applyScripted(const ScriptedInput& event) {
  using Kind = ScriptedInput::Kind;
  const Vec2 reference = settings_.referenceResolution;
  // Scales reference positions to the screen. On a 1920x1080 screen with the 1280x720 reference
  // the factor is 1.5, so (640, 360) becomes (960, 540).
  const Vec2 toScreen{screenSize_.x / reference.x, screenSize_.y / reference.y};
  switch (event.kind) {
  case Kind::Press:
  case Kind::Release:
  case Kind::Axis: {
    // A press is (1, 0) and a release (0, 0), the form in which buttons are read; only an axis
    // event brings its own value.
    Vec2 value = event.kind == Kind::Press ? Vec2{1.0f, 0.0f} : (event.kind == Kind::Axis ? event.value : Vec2{});
    InputControlPath path;
    if (InputControlPath::parse(event.name, path)) {
      if (path.layout == "Touchscreen") {
        logWarning("input script: fingers are scripted with \"fingers\", not \"", event.name, "\"");
        return;
      }
      // Scripts share the system's own keyboard and mouse, while gamepad controls go to a separate
      // scripted device, so a real pad's state is not overwritten.
      InputDevice& device = path.layout == "Keyboard" || path.layout == "Mouse"
                                ? (path.layout == "Keyboard" ? *keyboard_ : *mouse_)
                                : scriptedDevice(path.layout);
      setControl(device, path.control, value);
      return;
    }
    setVirtualAction(event.name, value);
    return;
  }
  case Kind::FingerDown:
    touch_.down(event.finger, Vec2::scale(event.value, toScreen), time());
    return;
  case Kind::FingerMove:
    touch_.move(event.finger, Vec2::scale(event.value, toScreen));
    return;
  case Kind::FingerUp: {
    const Finger* f = touch_.findBySource(event.finger);
    // An "up" without a position lifts the finger where it is.
    const Vec2 at = event.value == Vec2{} && f ? f->screenPosition : Vec2::scale(event.value, toScreen);
    touch_.up(event.finger, at);
    return;
  }
  case Kind::Connect: {
    if (event.name == "Keyboard" || event.name == "Mouse") {
      InputDevice& d = event.name == "Keyboard" ? *keyboard_ : *mouse_;
      // Connecting one that is already connected does nothing, so listeners hear only real
      // changes.
      if (!d.connected()) {
        d.setConnected(true);
        deviceChanged.invoke(d);
      }
      return;
    }
    for (const auto& d : devices_)
      if (d->scripted() && d->layout() == event.name) return; // already there
    scriptedDevice(event.name);
    return;
  }
  case Kind::Disconnect: {
    if (event.name == "Keyboard" || event.name == "Mouse") {
      removeDevice(event.name == "Keyboard" ? *keyboard_ : *mouse_);
      return;
    }
    for (const auto& d : devices_)
      if (d->scripted() && d->layout() == event.name) {
        // Must return at once: the call erases the device from the list being walked, which ends
        // both the loop's iterator and d.
        removeDevice(*d);
        return;
      }
    logWarning("input script: no scripted device \"", event.name, "\" to disconnect");
    return;
  }
  }
}

} // namespace duskrun
