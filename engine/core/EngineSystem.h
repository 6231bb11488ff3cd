#pragma once
// A part of the engine that takes its turn in the frame: input devices, physics,
// animation, visibility, drawing, audio. Systems are called in the order of their
// priority (lower first) within each phase; see Engine::runFrame for the phases.
namespace duskrun {

class EngineSystem {
public:
  virtual ~EngineSystem() = default;
  // Each event the platform layer read this frame, before input(); on desktop an
  // SDL_Event*. Back ends cast it; nothing above them ever sees one.
  virtual void platformEvent(const void* nativeEvent) { (void)nativeEvent; }
  // Start of the frame: poll devices, deliver input callbacks.
  virtual void input() {}
  // Inside each physics step, after the per-step hooks: bring bodies in line with
  // transforms that code moved.
  virtual void beforePhysicsStep() {}
  virtual void physicsStep(float stepSeconds) { (void)stepSeconds; }
  // Write poses back and deliver the contacts the step produced.
  virtual void afterPhysicsStep() {}
  virtual void animate(float deltaSeconds, float unscaledDeltaSeconds) {
    (void)deltaSeconds;
    (void)unscaledDeltaSeconds;
  }
  virtual void visibility() {}
  virtual void draw() {}
  // After deferred destruction, once per frame.
  virtual void frameEnded() {}
};

} // namespace duskrun
