// 200 hitboxes drifting over 100 damageable fighters, every box re-arming and hitting
// its fighter each physics step: the whole per-step cost of combat (motion sequences,
// trigger delivery, the damage contract, re-arming queries). Goal: under 0.5 ms per
// step with no allocation per step ("allocs/step" must read 0). BM_PoolHandOut shows
// what pool requests cost, and how many allocations the activation behind one makes.
#include "AllocationCounter.h"

#include "combat/HitBoxControl.h"
#include "combat/IDamage.h"
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "stage/StageControl.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

// The combat tests' counter of every operator new of the program.
using duskrun::test::allocations;

namespace duskrun {
namespace {

constexpr int kFighters = 100;
constexpr int kHitboxes = 200;
constexpr double kStep = 0.02;
// Boxes turn round every this many steps, so they sway over their fighter for ever.
constexpr int kTurnSteps = 25;

class Dummy : public Component, public IDamage {
public:
  long long* hits = nullptr;
  float hp = 1e9f;
  void TakenDamage(float damage, int) override {
    hp -= damage;
    ++*hits;
  }
  void Knock(Vec2, float) override {}
  void AwakeFromKnock() override {}
  bool CheckIsDash() override { return false; }
  void Hurting() override {}
};

Vec2 fighterAt(int i) { return {static_cast<float>(i % 25) * 3.0f, static_cast<float>(i / 25) * 3.0f}; }

struct Arena {
  Arena() {
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    engine = std::make_unique<Engine>();
    physics = std::make_unique<PhysicsSystem>(SystemConfig{}, PhysicsSettings::fromContent());
    engine->addSystem(physics.get(), PhysicsSystem::kPriority);
    World& world = engine->world();
    for (int i = 0; i < kFighters; ++i) {
      SceneObject* f = world.createObject("Fighter");
      f->setLayer(Layers::index("Enemy"));
      f->transform().setPosition(fighterAt(i));
      auto* body = f->addComponent<RigidBody>();
      body->setGravityScale(0.0f);
      body->setFixedRotation(true);
      f->addComponent<BoxCollider>()->setSize({1, 1});
      f->addComponent<Dummy>()->hits = &hits;
    }
    for (int i = 0; i < kHitboxes; ++i) {
      SceneObject* o = world.createObject("HitBox");
      o->setActive(false);
      o->setLayer(Layers::index("PlayerHitBox"));
      o->setTag("PlayerHitbox");
      o->transform().setPosition(fighterAt(i % kFighters) + Vec2{0.0f, i < kFighters ? 0.2f : -0.2f});
      o->addComponent<RigidBody>()->setBodyType(BodyType::Kinematic);
      auto* box = o->addComponent<BoxCollider>();
      box->setSize({1.4f, 1.0f});
      box->setTrigger(true);
      auto* h = o->addComponent<HitBoxControl>();
      h->bc = box;
      h->damage = 1.0f;
      h->damageOnLayer = LayerMask{1} << Layers::index("Enemy");
      h->alwaysActive = true;
      h->isinifinity = true;
      h->speed = 1.0f;
      h->movingDirection = MovingDirection::Horizontal;
      // Re-armed every step, so every box hits every step.
      h->isContinue = true;
      h->conduration = static_cast<float>(kStep) * 0.5f;
      boxes.push_back(h);
      o->setActive(true);
    }
  }
  ~Arena() {
    engine->removeSystem(physics.get());
    physics.reset();
    engine.reset();
  }
  void step() {
    if (++steps % kTurnSteps == 0)
      for (HitBoxControl* h : boxes) h->dir = -h->dir;
    engine->runFrame(kStep);
  }

  long long hits = 0;
  int steps = 0;
  std::vector<HitBoxControl*> boxes;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<PhysicsSystem> physics;
};

void BM_HitBoxStep(benchmark::State& state) {
  Arena arena;
  // Warm-up: contacts made, queues and scratch lists at their working size.
  for (int i = 0; i < 100; ++i) arena.step();
  const long long hitsBefore = arena.hits;
  const long long allocsBefore = allocations.load();
  for (auto _ : state) arena.step();
  const double steps = static_cast<double>(state.iterations());
  state.counters["allocs/step"] = static_cast<double>(allocations.load() - allocsBefore) / steps;
  state.counters["hits/step"] = static_cast<double>(arena.hits - hitsBefore) / steps;
}
BENCHMARK(BM_HitBoxStep)->Unit(benchmark::kMillisecond);

// Eight pool requests and the deactivations that give the boxes back, in a stage of
// its own; a physics step runs (untimed) now and then, as play would.
void BM_PoolHandOut(benchmark::State& state) {
  Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
  Engine engine;
  PhysicsSystem physics(SystemConfig{}, PhysicsSettings::fromContent());
  engine.addSystem(&physics, PhysicsSystem::kPriority);
  SceneObject* holder = engine.world().createObject("Stage");
  holder->setActive(false);
  auto* stage = holder->addComponent<StageControl>();
  TemplateRef ref;
  ref.path = "bench/HitBox";
  auto t = std::make_shared<Template>();
  t->resourcePath = ref.path;
  t->root = {{"name", "HitBox"},
             {"layer", "EnemyHitBox"},
             {"components",
              {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {1, 1}}},
               {{"type", "HitBoxControl"}, {"bc", ""}, {"id", 3}, {"lifetime", 0.3}}}}};
  ref.asset = t;
  constexpr int kCopies = 8;
  stage->pools.EProjectileTmp = {{ref, kCopies}};
  stage->pools.SetUpModelsAndPools(false, 0);
  SceneObject* point = engine.world().createObject("Point");
  HitBoxRequest request;
  request.id = 3;
  request.point = &point->transform();
  request.damage = 4.0f;
  SceneObject* got[kCopies] = {};
  long long inRequests = 0;
  long long requests = 0;
  long long rounds = 0;
  for (auto _ : state) {
    const long long before = allocations.load();
    for (SceneObject*& g : got) g = stage->pools.EnemyHitBoxPooling(request);
    inRequests += allocations.load() - before;
    requests += kCopies;
    benchmark::DoNotOptimize(got);
    stage->pools.ClearPoolingObj(1);
    if (++rounds % 16 == 0) {
      state.PauseTiming();
      engine.runFrame(kStep);
      state.ResumeTiming();
    }
  }
  // The scan and configuration alone, on a pool with nothing free.
  for (SceneObject*& g : got) g = stage->pools.EnemyHitBoxPooling(request);
  const long long before = allocations.load();
  for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(stage->pools.EnemyHitBoxPooling(request));
  const long long inScans = allocations.load() - before;
  state.counters["allocs/request"] = static_cast<double>(inRequests) / static_cast<double>(requests);
  state.counters["allocs/scan"] = static_cast<double>(inScans) / 1000.0;
  engine.removeSystem(&physics);
}
BENCHMARK(BM_PoolHandOut)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace duskrun

BENCHMARK_MAIN();
