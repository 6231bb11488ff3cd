#include "app/GameHost.h"

#include "engine/core/Log.h"

#include <SDL.h>

namespace duskrun {

// The windowed loop: SDL events go to every system before the frame, frames are
// paced to the engine's target rate.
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
      while (!engine.quitRequested() && (options.frames == 0 || frame < options.frames)) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
          if (event.type == SDL_QUIT) engine.quit();
          engine.forEachSystem([&event](EngineSystem& system) { system.platformEvent(&event); });
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        engine.runFrame(static_cast<double>(now - previous) / static_cast<double>(frequency));
        previous = now;
        ++frame;
        const double budget = 1.0 / engine.targetFrameRate();
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(frequency);
        if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
      }
    }
  }
  SDL_Quit();
  return result;
}

} // namespace duskrun
