#include "app/GameHost.h"

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>

namespace duskrun {
namespace {

double secondsSince(Uint64 start, Uint64 frequency) {
  return static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(frequency);
}

// Sleeps most of the way, then spins the last stretch: SDL_Delay alone overshoots by
// up to a millisecond or two, which at 90 frames a second is a visible stutter.
void waitUntil(Uint64 start, double seconds, Uint64 frequency) {
  for (;;) {
    const double left = seconds - secondsSince(start, frequency);
    if (left <= 0.0) return;
    if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.0015) * 1000.0));
  }
}

} // namespace

// The windowed loop: SDL events go to every system before the frame, frames are
// paced to the frame cap, and time stands still while the window has no focus.
int runWindowed(const AppOptions& options) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    logError("cannot start SDL: ", SDL_GetError());
    return 1;
  }
  int result = 0;
  {
    GameHost host(options, false);
    if (!host.start()) {
      result = 1;
    } else {
      Engine& engine = host.engine();
      const Uint64 frequency = SDL_GetPerformanceFrequency();
      Uint64 previous = SDL_GetPerformanceCounter();
      long long frame = 0;
      bool paused = false;
      while (!engine.quitRequested() && (options.frames == 0 || frame < options.frames)) {
        SDL_Event event;
        bool exposed = false;
        while (SDL_PollEvent(&event)) {
          if (event.type == SDL_QUIT) engine.quit();
          if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) exposed = true;
          engine.forEachSystem([&event](EngineSystem& system) { system.platformEvent(&event); });
        }
        if (engine.quitRequested()) break;
        RenderSystem* render = RenderSystem::current();
        const bool standStill = render && render->settings().pauseWhenUnfocused && !render->windowFocused();
        if (standStill) {
          // Nothing advances; keep the picture up and wait for the focus to come back.
          if (!paused || exposed) render->redraw();
          paused = true;
          SDL_WaitEventTimeout(nullptr, 100);
          continue;
        }
        if (paused) {
          // The time spent away is not play time.
          previous = SDL_GetPerformanceCounter();
          paused = false;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        engine.runFrame(static_cast<double>(now - previous) / static_cast<double>(frequency));
        previous = now;
        ++frame;
        int cap = render ? render->settings().frameCap : engine.targetFrameRate();
        // With vsync the screen paces us; the cap still holds on faster screens.
        if (cap > 0) waitUntil(now, 1.0 / static_cast<double>(std::max(cap, 1)), frequency);
      }
    }
  }
  SDL_Quit();
  return result;
}

} // namespace duskrun
