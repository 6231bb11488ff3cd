#pragma once
// What game code asks of the application as a whole.
#include "engine/core/Engine.h"

namespace duskrun::Application {
inline void quit() { Engine::current().quit(); }
inline void setTargetFrameRate(int fps) { Engine::current().setTargetFrameRate(fps); }
inline int targetFrameRate() { return Engine::current().targetFrameRate(); }
} // namespace duskrun::Application
