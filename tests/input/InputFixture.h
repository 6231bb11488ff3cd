/*
 * Feeds the input system SDL events built by hand, so a test needs no window or device. The
 * helpers zero an event, fill in the fields for one control and pass it to platformEvent; frame()
 * then runs the engine for one ninetieth of a second. PhaseLog listens to a single action and
 * keeps the phases, values and control names in the order they arrive, so a test can compare a
 * whole press with a short string such as "SPC".
 */
#pragma once
// An engine with the input system and helpers that build SDL events by hand.
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace duskrun::testing {

struct TestContentRoot {
  TestContentRoot() { Content::instance().setRoot(DUSKRUN_TEST_CONTENT); }
};

class InputFixture {
public:
  InputFixture() { engine.addSystem(&input, 100); }
  ~InputFixture() { engine.removeSystem(&input); }
  void frame() { engine.runFrame(1.0 / 90.0); }

  void key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    input.platformEvent(&e);
  }
  void padButton(SDL_GameControllerButton button, bool down, int pad = 7) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    input.platformEvent(&e);
  }
  // value in -1..1; y as SDL has it (down positive).
  void padAxis(SDL_GameControllerAxis axis, float value, int pad = 7) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(value * 32767.0f);
    input.platformEvent(&e);
  }
  void mouseButton(Uint8 button, bool down, int x = 100, int y = 100) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    input.platformEvent(&e);
  }
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    input.platformEvent(&e);
  }

  // Members are built in this order, so the content root is set before the engine and the input
  // system exist. The destructor detaches the input system while both are still alive.
  TestContentRoot root;
  Engine engine;
  InputSystem input;
};

// Records every phase an action goes through, as "S", "P", "C" with values.
struct PhaseLog {
  explicit PhaseLog(InputAction& a) : action(a) {
    connections.add(action.started.add([this](const InputActionContext& c) { add("S", c); }));
    connections.add(action.performed.add([this](const InputActionContext& c) { add("P", c); }));
    connections.add(action.cancelled.add([this](const InputActionContext& c) { add("C", c); }));
  }
  // The handlers hold the address of this log, so a copy would leave them writing to the original.
  PhaseLog(const PhaseLog&) = delete;
  PhaseLog& operator=(const PhaseLog&) = delete;
  void add(const char* phase, const InputActionContext& c) {
    phases += phase;
    values.push_back(c.value);
    controls.push_back(c.control);
  }
  InputAction& action;
  std::string phases;
  std::vector<Vec2> values;
  std::vector<std::string> controls;
  EventConnections connections;
};

} // namespace duskrun::testing
