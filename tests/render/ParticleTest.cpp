// Particle effects: bursts and streams, life, colour over life, play / stop.
#include "tests/render/RenderTestSupport.h"

#include "engine/render/ParticleEffect.h"

#include <gtest/gtest.h>

namespace duskrun::test {
namespace {

// Builds an engine with a camera and one particle effect, then steps frames of 1/90 second and
// reads the particle count or the sprites drawn. The object starts inactive with playOnStart off,
// so each test can finish its settings before activation and choose when playing begins. Tests
// override only the values they depend on; the short lifetime and zero gravity stay otherwise.
struct ParticleRig {
  ParticleRig() {
    rig.camera({0.0f, 0.0f}, 5.0f);
    object = rig.engine.world().createObject("Dust");
    object->setActive(false);
    effect = object->addComponent<ParticleEffect>();
    effect->playOnStart = false;
    effect->lifetime = {0.2f, 0.4f};
    effect->speed = {1.0f, 2.0f};
    effect->gravity = {0.0f, 0.0f};
  }
  RenderRig rig;
  SceneObject* object = nullptr;
  ParticleEffect* effect = nullptr;
};

TEST(ParticleEffect, ABurstLivesItsLifeAndThePlayEnds) {
  ParticleRig p;
  p.effect->duration = 0.5f;
  // Each burst is a start time in seconds and a particle count.
  p.effect->bursts = {{0.0f, 12}, {0.3f, 5}};
  p.object->setActive(true);
  EXPECT_FALSE(p.effect->isPlaying());
  p.effect->play();
  p.rig.frames(1);
  EXPECT_TRUE(p.effect->isPlaying());
  EXPECT_EQ(p.effect->particleCount(), 12u);
  EXPECT_EQ(DrawList::current().sprites().size(), 12u) << "each particle drawn";
  p.rig.frames(27); // 0.31 s: the first burst is still alive (0.2..0.4 s), the second has come
  EXPECT_GE(p.effect->particleCount(), 5u);
  // The second burst came at 0.3 s and lives at most 0.4 s, so nothing is left after 0.7 s.
  p.rig.frames(45); // 0.81 s
  EXPECT_FALSE(p.effect->isPlaying()) << "not looping: over after its duration";
  EXPECT_EQ(p.effect->particleCount(), 0u) << "every particle died within 0.4 s";
  EXPECT_FALSE(p.effect->isAlive());
}

TEST(ParticleEffect, AStreamEmitsAtItsRateUntilStopped) {
  ParticleRig p;
  p.effect->duration = 1.0f;
  p.effect->loop = true;
  p.effect->rate = 90.0f;
  // Ten seconds outlasts the whole test, so no particle dies of age and the count equals what was
  // emitted.
  p.effect->lifetime = {10.0f, 10.0f};
  p.effect->maxParticles = 1000;
  p.object->setActive(true);
  p.effect->play();
  p.rig.frames(180);
  EXPECT_NEAR(static_cast<double>(p.effect->particleCount()), 180.0, 1.0) << "two seconds at 90 a second, looping";
  p.effect->stop();
  p.rig.frames(10);
  EXPECT_FALSE(p.effect->isPlaying());
  EXPECT_NEAR(static_cast<double>(p.effect->particleCount()), 180.0, 1.0) << "stopping lets the living ones be";
  // Passing true also removes the living particles, which gives the next check an empty start.
  p.effect->stop(true);
  EXPECT_EQ(p.effect->particleCount(), 0u);
  p.effect->maxParticles = 20;
  p.effect->play();
  // At 90 a second this would emit 90 particles, so the limit of 20 is reached.
  p.rig.frames(90);
  EXPECT_EQ(p.effect->particleCount(), 20u) << "never more than maxParticles";
}

TEST(ParticleEffect, ColourOverLifeAndShrinkingSizes) {
  ParticleRig p;
  p.effect->colorOverLife = {
      {0.0f, {1.0f, 1.0f, 1.0f, 1.0f}}, {0.5f, {1.0f, 0.0f, 0.0f, 1.0f}}, {1.0f, {1.0f, 0.0f, 0.0f, 0.0f}}};
  // Halfway between the keys at 0 and 0.5, green and blue are halfway from 1 to 0. Times outside 0
  // to 1 take the nearest end key.
  EXPECT_EQ(p.effect->colorAt(0.25f), (Color{1.0f, 0.5f, 0.5f, 1.0f}));
  EXPECT_EQ(p.effect->colorAt(0.75f), (Color{1.0f, 0.0f, 0.0f, 0.5f}));
  EXPECT_EQ(p.effect->colorAt(-1.0f), (Color{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(p.effect->colorAt(2.0f), (Color{1.0f, 0.0f, 0.0f, 0.0f}));
  p.effect->lifetime = {1.0f, 1.0f};
  p.effect->startSize = {0.5f, 0.5f};
  p.effect->endSize = 0.2f;
  p.effect->bursts = {{0.0f, 1}};
  p.object->setActive(true);
  p.effect->play();
  p.rig.frames(1);
  p.rig.frames(45);
  ASSERT_EQ(DrawList::current().sprites().size(), 1u);
  const SpriteItem& item = DrawList::current().sprites()[0];
  // endSize is a factor on the start size, not a size in units. After 46 of 90 frames the factor
  // is about 0.59, so the height is about 0.30.
  EXPECT_NEAR(item.size.y, 0.5f * lerp(1.0f, 0.2f, 46.0f / 90.0f), 0.02f);
  EXPECT_LT(item.color.g, 0.05f) << "past the middle of its life: red";
}

TEST(ParticleEffect, PlaysOnActivationAndSameSeedSameParticles) {
  auto positions = [](std::uint64_t seed) {
    ParticleRig p;
    // The seed has to be set before activation, because the effect starts playing then and draws
    // its random values from the engine.
    p.rig.engine.random().setSeed(seed);
    p.effect->playOnStart = true;
    p.effect->bursts = {{0.0f, 8}};
    p.effect->lifetime = {1.0f, 1.0f};
    p.object->setActive(true);
    p.rig.frames(5);
    std::vector<Vec2> out;
    for (const SpriteItem& item : DrawList::current().sprites()) out.push_back(item.position);
    EXPECT_EQ(out.size(), 8u);
    // A pooled effect switched off and on plays again.
    p.object->setActive(false);
    // Switching the object off clears the particles at once, before another frame runs.
    EXPECT_EQ(p.effect->particleCount(), 0u);
    p.object->setActive(true);
    p.rig.frames(1);
    EXPECT_EQ(p.effect->particleCount(), 8u);
    return out;
  };
  // Each call builds its own rig, so the seed is the only thing that can make two results differ.
  EXPECT_EQ(positions(7), positions(7));
  EXPECT_NE(positions(7), positions(8));
}

} // namespace
} // namespace duskrun::test
