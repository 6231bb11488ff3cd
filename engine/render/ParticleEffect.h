#pragma once
// Bursts and streams of small sprites (dust, sparks, debris): each particle is born
// at the emitter with a random life, speed and direction, falls with `gravity`, and
// takes its colour from `colorOverLife` as it ages. Draws come from the engine's
// random source, so the same seed gives the same particles.
#include "engine/anim/SpriteSheet.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace duskrun {

struct ParticleBurst {
  float time = 0.0f;
  int count = 10;
};

struct ColorKey {
  float time = 0.0f; // 0 at birth, 1 at death
  Color color{};
};

class ParticleEffect : public Renderer {
public:
  // Optional picture; without one each particle is a filled square.
  SpriteRef sprite;
  float duration = 1.0f;
  bool loop = false;
  // Plays whenever the object is switched on (pooled effects replay on reuse).
  bool playOnStart = true;
  // Stream: particles per second while playing.
  float rate = 0.0f;
  std::vector<ParticleBurst> bursts;
  Vec2 lifetime{0.5f, 1.0f};
  Vec2 speed{1.0f, 3.0f};
  // Degrees, 90 is straight up; particles leave within +-spread/2 of it.
  float direction = 90.0f;
  float spread = 360.0f;
  // Radius around the emitter particles are born in.
  float radius = 0.0f;
  // World units (a square's side, or the sprite's height).
  Vec2 startSize{0.125f, 0.25f};
  float endSize = 0.0f; // fraction of the start size at death; 0 keeps the start size
  Vec2 gravity{0.0f, -9.8f};
  std::vector<ColorKey> colorOverLife{{0.0f, {1, 1, 1, 1}}, {1.0f, {1, 1, 1, 0}}};
  int maxParticles = 200;
  // Particles stay where they were born when the emitter moves.
  bool worldSpace = true;

  void play();
  void stop(bool clear = false);
  void stopEmitting() { stop(false); }
  void clear() { particles_.clear(); }
  bool isPlaying() const { return playing_; }
  // Still emitting or still has particles alive.
  bool isAlive() const { return playing_ || !particles_.empty(); }
  size_t particleCount() const { return particles_.size(); }

  void onActivated() override;
  void onDeactivated() override;
  bool worldBounds(Bounds& out) const override;
  void buildDraw(DrawList& list) override;
  void animateRenderer(float deltaSeconds) override;

  Color colorAt(float age01) const;

private:
  struct Particle {
    Vec2 position;
    Vec2 velocity;
    float age = 0.0f;
    float life = 1.0f;
    float size = 0.1f;
  };
  void emit(int count);
  Vec2 origin() const;

  std::vector<Particle> particles_;
  bool playing_ = false;
  float elapsed_ = 0.0f;
  float streamDebt_ = 0.0f;
  size_t nextBurst_ = 0;
};

} // namespace duskrun
