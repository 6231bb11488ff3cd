// The physics step through the engine against the same scene in a bare Box2D world:
// one hero, 100 walking enemies, 200 sensor hitboxes, a terrain chain. The engine's
// step (transform sync, write-back, contact bookkeeping and delivery) should cost at
// most 1.3 times the bare step; BM_StepRatio reports that ratio as "engine/raw".
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/EdgeChainCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace duskrun {
namespace {

constexpr int kEnemies = 100;
constexpr int kHitboxes = 200;
// One point per unit of x, from -100 to 100, which gives 200 edges.
constexpr int kTerrainPoints = 201;
// Handed both to runFrame and to the bare world's Step, so one call of either scene's step() asks
// for the same stretch of time.
constexpr float kStep = 0.02f;
// Enemies turn round and hitboxes sweep back every this many steps.
constexpr int kTurnSteps = 100;

// A sine between -0.5 and 0.5 that repeats about every 21 points. Both scenes build their ground
// from it, so a change here keeps them alike.
float terrainHeight(int i) { return 0.5f * std::sin(static_cast<float>(i) * 0.3f); }
// Two rows of 50, four units apart: i = 0 starts at (-100, 2), i = 49 at (96, 2) and i = 50 at
// (-100, 4). Every start is above the highest terrain, so the enemies fall first.
Vec2 enemyStart(int i) {
  return {static_cast<float>(i % 50) * 4.0f - 100.0f, 2.0f + static_cast<float>(i / 50) * 2.0f};
}
// Two rows of 100, two units apart: i = 0 starts at (-100, 1.5) and i = 199 at (98, 3).
Vec2 hitboxStart(int i) {
  return {static_cast<float>(i % 100) * 2.0f - 100.0f, 1.5f + static_cast<float>(i / 100) * 1.5f};
}
// The integer division picks the direction: steps 0 to 99 give 2, steps 100 to 199 give -2. One
// leg is 100 * 0.02 s * 2 = 4 units, so an unhindered enemy ends where it began and the load stays
// spread out.
float enemySpeed(int step) { return (step / kTurnSteps) % 2 == 0 ? 2.0f : -2.0f; }
// Same rhythm as the enemies but faster, 6 units a leg, so hitboxes keep passing over them and
// contacts keep beginning and ending.
float hitboxSpeed(int step) { return (step / kTurnSteps) % 2 == 0 ? 3.0f : -3.0f; }

// Walks back and forth, as an enemy's per-step logic would.
class Walker : public Component {
public:
  // Counted per component from 0, where the bare scene shares one counter. Both feed the same
  // speed functions, so the turns fall on the same step numbers.
  int steps = 0;
  void onFixedUpdate() override {
    auto* rb = getComponent<RigidBody>();
    // Only x is driven. The vertical speed is passed back as it was, or gravity and landing would
    // be cancelled on each step.
    rb->setVelocity({enemySpeed(steps++), rb->velocity().y});
  }
};

class Sweeper : public Component {
public:
  // Kept apart from Walker's counter but started at 0 as well, so enemies and hitboxes turn on the
  // same step.
  int steps = 0;
  void onFixedUpdate() override { getComponent<RigidBody>()->setVelocity({hitboxSpeed(steps++), 0.0f}); }
};

// Counts what a game listens to, so neither side gets the deliveries for free.
class Listener : public Component {
public:
  // Points at the scene's counter and must be set before the first delivery, since the callbacks
  // dereference it unchecked. EngineScene sets it as soon as the component is added.
  long long* heard = nullptr;
  void onTriggerEnter(Collider&) override { ++*heard; }
  void onTriggerExit(Collider&) override { ++*heard; }
  void onContactEnter(const Collision&) override { ++*heard; }
  void onContactExit(const Collision&) override { ++*heard; }
};

struct EngineScene {
  // The content root is set before the physics settings are read from it, and the physics system
  // is added to the engine before any object with a body or collider is made.
  EngineScene() {
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    engine = std::make_unique<Engine>();
    physics = std::make_unique<PhysicsSystem>(SystemConfig{}, PhysicsSettings::fromContent());
    engine->addSystem(physics.get(), PhysicsSystem::kPriority);
    World& world = engine->world();

    SceneObject* terrain = world.createObject("Terrain");
    terrain->setLayer(Layers::index("Ground"));
    std::vector<Vec2> points;
    for (int i = 0; i < kTerrainPoints; ++i) points.push_back({static_cast<float>(i) - 100.0f, terrainHeight(i)});
    // Given left to right here; the bare scene has to hand Box2D the same points in reverse.
    terrain->addComponent<EdgeChainCollider>()->setPoints(points);

    SceneObject* hero = world.createObject("Hero");
    hero->setLayer(Layers::index("Player"));
    hero->transform().setPosition({0, 3});
    hero->addComponent<RigidBody>()->setFixedRotation(true);
    // Full width and height. The bare scene passes half of each, 0.4 and 0.8, for the same box.
    hero->addComponent<BoxCollider>()->setSize({0.8f, 1.6f});
    hero->addComponent<Listener>()->heard = &heard;

    for (int i = 0; i < kEnemies; ++i) {
      SceneObject* e = world.createObject("Enemy");
      e->setLayer(Layers::index("Enemy"));
      e->transform().setPosition(enemyStart(i));
      e->addComponent<RigidBody>()->setFixedRotation(true);
      e->addComponent<BoxCollider>()->setSize({1, 1});
      e->addComponent<Walker>();
      e->addComponent<Listener>()->heard = &heard;
    }
    for (int i = 0; i < kHitboxes; ++i) {
      SceneObject* h = world.createObject("HitBox");
      h->setLayer(Layers::index("PlayerHitBox"));
      h->transform().setPosition(hitboxStart(i));
      // Kinematic bodies move by their set velocity alone, so gravity does not pull the hitboxes
      // out of their rows.
      h->addComponent<RigidBody>()->setBodyType(BodyType::Kinematic);
      auto* box = h->addComponent<BoxCollider>();
      box->setSize({1, 1});
      box->setTrigger(true);
      h->addComponent<Sweeper>();
      h->addComponent<Listener>()->heard = &heard;
    }
  }
  // The engine was given a plain pointer to the physics system, so the system is taken out before
  // it is destroyed. The engine, with its world, goes last.
  ~EngineScene() {
    engine->removeSystem(physics.get());
    physics.reset();
    engine.reset();
  }
  void step() { engine->runFrame(kStep); }

  // Every Listener holds the address of this field, so it has to outlive the engine's world; the
  // destructor resets the engine while the field still exists.
  long long heard = 0;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<PhysicsSystem> physics;
};

// The same scene built straight on Box2D, the yardstick for the engine's cost. It is its own
// contact listener, and sizes, starts, speeds and layers must follow EngineScene or the ratio
// compares different work.
struct RawScene : b2ContactListener {
  struct Event {
    b2Fixture* a;
    b2Fixture* b;
    bool begin;
  };

  RawScene() : world(b2Vec2(0.0f, -9.81f)) {
    world.SetContactListener(this);
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    const PhysicsSettings settings = PhysicsSettings::fromContent();
    settings.applyLayerNames();
    // Turns a layer name into Box2D's filter: layer 3 gets category bit 1 << 3 = 8 and the
    // settings' mask for that layer. Both fields are 16 bits wide, so only indices 0 to 15 keep
    // their bit. Needs the layer names applied above.
    auto filter = [&](const char* layer) {
      b2Filter f;
      const int index = Layers::index(layer);
      f.categoryBits = static_cast<uint16>(1u << index);
      f.maskBits = static_cast<uint16>(settings.collisionMask(index));
      return f;
    };

    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    std::vector<b2Vec2> points;
    // Right to left: Box2D's solid side is to the right of the direction.
    for (int i = kTerrainPoints - 1; i >= 0; --i) points.push_back({static_cast<float>(i) - 100.0f, terrainHeight(i)});
    b2ChainShape chain;
    // The last two arguments are ghost points one segment beyond each end, on the straight line
    // through the last two points. With ends at x = 100 and 99 the first ghost lies at x = 101, so
    // the chain's ends collide as if the ground went on.
    chain.CreateChain(points.data(), static_cast<int32>(points.size()), 2.0f * points[0] - points[1],
                      2.0f * points.back() - points[points.size() - 2]);
    b2FixtureDef chainDef;
    chainDef.shape = &chain;
    chainDef.filter = filter("Ground");
    // CreateFixture clones the shape, so the local chain may go out of scope afterwards.
    ground->CreateFixture(&chainDef);

    // hx and hy are half extents, as SetAsBox wants them.
    auto dynamicBox = [&](Vec2 at, float hx, float hy, const char* layer) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(at.x, at.y);
      def.fixedRotation = true;
      b2Body* body = world.CreateBody(&def);
      b2PolygonShape shape;
      shape.SetAsBox(hx, hy);
      b2FixtureDef fd;
      fd.shape = &shape;
      fd.density = 1.0f;
      fd.friction = 0.4f;
      fd.filter = filter(layer);
      body->CreateFixture(&fd);
      return body;
    };
    dynamicBox({0, 3}, 0.4f, 0.8f, "Player");
    for (int i = 0; i < kEnemies; ++i) enemies.push_back(dynamicBox(enemyStart(i), 0.5f, 0.5f, "Enemy"));
    for (int i = 0; i < kHitboxes; ++i) {
      b2BodyDef def;
      def.type = b2_kinematicBody;
      const Vec2 at = hitboxStart(i);
      def.position.Set(at.x, at.y);
      b2Body* body = world.CreateBody(&def);
      b2PolygonShape shape;
      shape.SetAsBox(0.5f, 0.5f);
      b2FixtureDef fd;
      fd.shape = &shape;
      // A sensor reports begin and end of overlap but pushes nothing, the counterpart of
      // setTrigger(true).
      fd.isSensor = true;
      fd.filter = filter("PlayerHitBox");
      body->CreateFixture(&fd);
      hitboxes.push_back(body);
    }
  }
  // Runs inside world.Step, while the world is locked against changes, so the event is only queued
  // here and counted once the step is over.
  void BeginContact(b2Contact* c) override { events.push_back({c->GetFixtureA(), c->GetFixtureB(), true}); }
  void EndContact(b2Contact* c) override { events.push_back({c->GetFixtureA(), c->GetFixtureB(), false}); }

  // Velocities go in before the world step, and the counter rises after both loops so that enemies
  // and hitboxes read the same step number.
  void step() {
    for (b2Body* e : enemies) e->SetLinearVelocity({enemySpeed(steps), e->GetLinearVelocity().y});
    for (b2Body* h : hitboxes) h->SetLinearVelocity({hitboxSpeed(steps), 0.0f});
    ++steps;
    world.Step(kStep, PhysicsSystem::kVelocityIterations, PhysicsSystem::kPositionIterations);
    // Two for each event, one per fixture.
    heard += static_cast<long long>(events.size()) * 2;
    // Clearing keeps the vector's capacity, so later steps seldom allocate for events.
    events.clear();
  }

  b2World world;
  std::vector<b2Body*> enemies;
  std::vector<b2Body*> hitboxes;
  std::vector<Event> events;
  int steps = 0;
  long long heard = 0;
};

// Past the first landing, where every enemy settles onto the terrain.
constexpr int kWarmUp = 50;

// The warm-up runs outside the timed loop, but its deliveries are included in "heard".
void BM_EngineStep(benchmark::State& state) {
  EngineScene scene;
  for (int i = 0; i < kWarmUp; ++i) scene.step();
  for (auto _ : state) scene.step();
  state.counters["heard"] = benchmark::Counter(static_cast<double>(scene.heard));
}
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMicrosecond);

void BM_RawStep(benchmark::State& state) {
  RawScene scene;
  for (int i = 0; i < kWarmUp; ++i) scene.step();
  for (auto _ : state) scene.step();
  state.counters["heard"] = benchmark::Counter(static_cast<double>(scene.heard));
}
BENCHMARK(BM_RawStep)->Unit(benchmark::kMicrosecond);

// Both scenes stepped side by side, so the machine's drift falls on both alike.
void BM_StepRatio(benchmark::State& state) {
  EngineScene engineScene;
  RawScene rawScene;
  for (int i = 0; i < kWarmUp; ++i) {
    engineScene.step();
    rawScene.step();
  }
  using Clock = std::chrono::steady_clock;
  // Summed by hand because the benchmark's own time covers both scenes together.
  Clock::duration engineTime{}, rawTime{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    engineScene.step();
    // Ends the engine's span and starts the bare one, so no time between the two goes uncounted.
    auto t1 = Clock::now();
    rawScene.step();
    auto t2 = Clock::now();
    engineTime += t1 - t0;
    rawTime += t2 - t1;
  }
  const double raw = std::chrono::duration<double>(rawTime).count();
  // Total over total, not a mean of ratios: 390 ms against 300 ms reads 1.3. Without any measured
  // bare time it reads 0.
  state.counters["engine/raw"] = raw > 0.0 ? std::chrono::duration<double>(engineTime).count() / raw : 0.0;
}
// A fixed count, 60 simulated seconds and about 30 turns, so each run compares the same stretch of
// play.
BENCHMARK(BM_StepRatio)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// What game code asks every step: ground probes, wall rays, hitbox overlaps.
void BM_Queries(benchmark::State& state) {
  // Must come before the masks, which look layers up by name. It is not stepped in the timed loop,
  // so every query meets the same arrangement.
  EngineScene scene;
  for (int i = 0; i < kWarmUp; ++i) scene.step();
  const LayerMask ground = Layers::mask({"Ground"});
  const LayerMask enemies = Layers::mask({"Enemy"});
  std::vector<Collider*> found;
  float x = -90.0f;
  for (auto _ : state) {
    // Moves the probe 0.37 units per round and wraps once past 90, about 488 places, all above the
    // terrain.
    x = x > 90.0f ? -90.0f : x + 0.37f;
    // From y = 5 down 10 units reaches y = -5, well below the lowest ground at -0.5.
    benchmark::DoNotOptimize(Physics::raycast({x, 5}, {0, -1}, 10, ground));
    benchmark::DoNotOptimize(Physics::overlapCircle({x, 0.5f}, 0.3f, ground, false));
    benchmark::DoNotOptimize(Physics::overlapBox({x, 2}, {2, 1}, 30, enemies));
    // The list is declared outside the loop so that its storage can serve every round.
    benchmark::DoNotOptimize(Physics::overlapCircleAll({x, 2}, 4, found, enemies));
  }
}
BENCHMARK(BM_Queries)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace duskrun

BENCHMARK_MAIN();
