/*
 * Sets up an engine with the input and UI systems and one 1280 by 720 canvas, and feeds it made-up
 * SDL events in place of a player. A test builds its elements under the canvas, sends events
 * through the helpers and then calls frame(), since the helpers only hand each event to the input
 * system. rectOf() gives canvas units with y up, while the mouse helpers take window pixels with y
 * down.
 */
#pragma once
// An engine with the input and UI systems, and a helper that builds UI elements.
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UISystem.h"

#include <SDL.h>

#include <string>

namespace duskrun::testing {

struct TestContentRoot {
  TestContentRoot() { Content::instance().setRoot(DUSKRUN_TEST_CONTENT); }
};

// The defaults make a 100 by 100 element centred on its parent. With both anchors on one point,
// size is the element's whole size.
struct Placement {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position{};
  Vec2 size{100.0f, 100.0f};
};

class UIFixture {
public:
  UIFixture() {
    engine.addSystem(&input, 100);
    engine.addSystem(&ui, 110);
    canvasObject = engine.world().createObject("Canvas");
    canvas = canvasObject->addComponent<Canvas>();
    // One canvas unit to a window pixel: a mouse x carries straight over, and a mouse y of 360 is
    // the middle of the canvas.
    canvas->setView({0, 0}, {1280, 720});
  }
  // The engine holds plain pointers to the two systems, and they are destroyed before it, so they
  // are taken out here while all three still live.
  ~UIFixture() {
    engine.removeSystem(&ui);
    engine.removeSystem(&input);
  }
  void frame(double seconds = 1.0 / 90.0) { engine.runFrame(seconds); }

  SceneObject* element(SceneObject* parent, const std::string& name, const Placement& p) {
    // A null parent puts the element directly on the canvas.
    SceneObject* o = engine.world().createObject(name, parent ? parent : canvasObject);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = p.anchorMin;
    rt->anchorMax = p.anchorMax;
    rt->pivot = p.pivot;
    rt->anchoredPosition = p.position;
    rt->sizeDelta = p.size;
    return o;
  }
  // An element with a plain image that catches the pointer, and a component T.
  template <typename T> T* selectable(SceneObject* parent, const std::string& name, const Placement& p) {
    SceneObject* o = element(parent, name, p);
    o->addComponent<UIImage>();
    return o->addComponent<T>();
  }
  static UIRect rectOf(SceneObject* o) { return o->getComponent<RectTransform>()->rect(); }

  void key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    input.platformEvent(&e);
  }
  void padButton(SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = 3;
    e.cbutton.button = static_cast<Uint8>(button);
    input.platformEvent(&e);
  }
  // Window pixels, y down as SDL gives them.
  void mouseButton(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    input.platformEvent(&e);
  }
  void mouseMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    input.platformEvent(&e);
  }
  // Fingers in 0..1 of the window from the top-left, as SDL gives them.
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    input.platformEvent(&e);
  }

  // Members are built in this order, so the content root is set before the engine and its systems
  // are constructed.
  TestContentRoot root;
  Engine engine;
  InputSystem input;
  UISystem ui;
  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

} // namespace duskrun::testing
