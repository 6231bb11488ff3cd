/*
 * Simulates short-lived particles and adds them to the draw list as sprites. play() resets the
 * emission clock, then animateRenderer() ages the living particles, removes the expired ones, and
 * emits due bursts and the steady stream through emit(). buildDraw() derives size and colour from
 * each particle's age. Emission and particle life are separate: particles go on moving after
 * `playing_` turns false, until they expire or are cleared.
 */
#include "engine/render/ParticleEffect.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace duskrun {

// Restarts emission but keeps particles already alive. `nextBurst_` only walks forward through the
// list, so bursts must be in time order; the stable sort keeps bursts of equal time in their
// listed order.
void ParticleEffect::play() {
  playing_ = true;
  elapsed_ = 0.0f;
  streamDebt_ = 0.0f;
  nextBurst_ = 0;
  std::stable_sort(bursts.begin(), bursts.end(),
                   [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
}

void ParticleEffect::stop(bool clearParticles) {
  playing_ = false;
  if (clearParticles) particles_.clear();
}

void ParticleEffect::onActivated() {
  Renderer::onActivated();
  if (playOnStart) play();
}

// Drops living particles too, so an object switched on again doesn't show leftovers from its last
// use.
void ParticleEffect::onDeactivated() {
  Renderer::onDeactivated();
  playing_ = false;
  particles_.clear();
}

// Without worldSpace, positions are stored relative to the object, and worldBounds() and
// buildDraw() add its position back.
Vec2 ParticleEffect::origin() const { return worldSpace ? transform().position() : Vec2{}; }

// Expects keys in ascending time. Before the first key and after the last, the end colour holds;
// between two keys it blends, so keys at 0 and 1 with t = 0.25 give a quarter of the way. No keys
// gives a default Color.
Color ParticleEffect::colorAt(float t) const {
  if (colorOverLife.empty()) return {};
  if (t <= colorOverLife.front().time) return colorOverLife.front().color;
  for (size_t i = 1; i < colorOverLife.size(); ++i) {
    const ColorKey& a = colorOverLife[i - 1];
    const ColorKey& b = colorOverLife[i];
    if (t <= b.time) return Color::lerp(a.color, b.color, b.time > a.time ? (t - a.time) / (b.time - a.time) : 1.0f);
  }
  return colorOverLife.back().color;
}

void ParticleEffect::emit(int count) {
  Random& random = Random::shared();
  const Vec2 at = origin();
  // Stops at maxParticles; what remains of `count` is dropped, not held for later.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Particle p;
    // Half the spread falls on each side: direction 90 with spread 60 gives 60 to 120 degrees.
    const float angle = (direction + random.range(-0.5f, 0.5f) * spread) * kDegToRad;
    const Vec2 dir{std::cos(angle), std::sin(angle)};
    p.position = at + dir * (radius * random.value());
    p.velocity = dir * random.range(speed.x, speed.y);
    // The floor keeps life above zero, since buildDraw() divides age by it.
    p.life = std::max(0.01f, random.range(lifetime.x, lifetime.y));
    p.size = random.range(startSize.x, startSize.y);
    particles_.push_back(p);
  }
}

void ParticleEffect::animateRenderer(float dt) {
  if (dt < 0.0f) dt = 0.0f;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  // Removal comes before emission, so expired particles free room under maxParticles, and newborns
  // are first drawn at age 0.
  particles_.erase(
      std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
      particles_.end());
  if (!playing_) return;
  elapsed_ += dt;
  // Bursts whose time came during this frame (and, looping, in every pass crossed).
  while (true) {
    while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= elapsed_) {
      emit(bursts[nextBurst_].count);
      ++nextBurst_;
    }
    // A duration of zero or less leaves here, because subtracting it below would never bring the
    // clock under the limit.
    if (elapsed_ < duration || duration <= 0.0f) break;
    if (!loop) {
      playing_ = false;
      break;
    }
    // Carries the overshoot into the next pass: with duration 1, a clock at 1.05 restarts at 0.05,
    // and bursts due by then fire in this same frame.
    elapsed_ -= duration;
    nextBurst_ = 0;
    if (bursts.empty() || bursts.front().time > elapsed_) break;
  }
  if (rate > 0.0f) {
    // Fractions of a particle carry over between frames. At rate 10 and dt 0.0625 the debt is
    // 0.625, then 1.25, which emits one and keeps 0.25.
    streamDebt_ += rate * dt;
    const int whole = static_cast<int>(streamDebt_);
    streamDebt_ -= static_cast<float>(whole);
    emit(whole);
  }
}

bool ParticleEffect::worldBounds(Bounds& out) const {
  if (particles_.empty()) return false;
  const Vec2 shift = worldSpace ? Vec2{} : transform().position();
  out = Bounds::around(particles_.front().position + shift);
  float biggest = 0.0f;
  for (const Particle& p : particles_) {
    out.include(p.position + shift);
    biggest = std::max(biggest, p.size);
  }
  out.min -= Vec2{biggest, biggest};
  out.max += Vec2{biggest, biggest};
  return true;
}

void ParticleEffect::buildDraw(DrawList& list) {
  if (particles_.empty()) return;
  const DrawKey key = drawKey();
  const Vec2 shift = worldSpace ? Vec2{} : transform().position();
  SpriteItem item;
  item.key = key;
  if (sprite) {
    item.texture = DrawList::texture(sprite.sheet->imagePath);
    item.source = {sprite.frame->x, sprite.frame->y, sprite.frame->w, sprite.frame->h};
  }
  // Size is the height, so a 32x16 frame is drawn twice as wide as it is tall.
  const float aspect = sprite ? static_cast<float>(sprite.frame->w) / static_cast<float>(sprite.frame->h) : 1.0f;
  for (const Particle& p : particles_) {
    const float t = p.age / p.life;
    // The scale runs from 1 at birth to endSize at death: with endSize 0.5, a particle halfway
    // through its life is drawn at 0.75 of its birth size.
    const float s = endSize > 0.0f ? p.size * lerp(1.0f, endSize, t) : p.size;
    item.position = p.position + shift;
    item.size = {s * aspect, s};
    item.color = colorAt(t);
    list.addSprite(item);
  }
}

DUSKRUN_RECORD(ParticleBurst) { type.field("time", &ParticleBurst::time).field("count", &ParticleBurst::count); }
DUSKRUN_RECORD(ColorKey) { type.field("time", &ColorKey::time).field("color", &ColorKey::color); }

// "Stop" is bound to stopEmitting(), which takes no argument and lets living particles run out
// their time.
DUSKRUN_COMPONENT(ParticleEffect) {
  type.base<Renderer>()
      .field("sprite", &ParticleEffect::sprite)
      .field("duration", &ParticleEffect::duration)
      .field("loop", &ParticleEffect::loop)
      .field("playOnStart", &ParticleEffect::playOnStart)
      .field("rate", &ParticleEffect::rate)
      .field("bursts", &ParticleEffect::bursts)
      .field("lifetime", &ParticleEffect::lifetime)
      .field("speed", &ParticleEffect::speed)
      .field("direction", &ParticleEffect::direction)
      .field("spread", &ParticleEffect::spread)
      .field("radius", &ParticleEffect::radius)
      .field("startSize", &ParticleEffect::startSize)
      .field("endSize", &ParticleEffect::endSize)
      .field("gravity", &ParticleEffect::gravity)
      .field("colorOverLife", &ParticleEffect::colorOverLife)
      .field("maxParticles", &ParticleEffect::maxParticles)
      .field("worldSpace", &ParticleEffect::worldSpace)
      .operation("Play", &ParticleEffect::play)
      .operation("Stop", &ParticleEffect::stopEmitting);
}

} // namespace duskrun
