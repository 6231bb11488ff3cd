// 100 land enemies from the game's own template, half patrolling their zones, half
// chasing what they see, each physics step: detection, motion, the ground, the patrol
// and attack sequences and their animation machines. Goal: under 1 ms per step with
// no allocation per step ("allocs/step" must read 0).
#include "AllocationCounter.h"

#include "combat/EnemySO.h"
#include "combat/IHero.h"
#include "enemies/BasicEnemyCtr.h"
#include "enemies/EnemyState.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "stage/StageControl.h"

#include <benchmark/benchmark.h>

#include <memory>

using duskrun::test::allocations;

namespace duskrun {
namespace {

constexpr int kEnemies = 100;
constexpr double kStep = 0.02;

// The stage's hero, far from everyone, so the enemies' sequences run.
class Bystander : public Component, public IHero {
public:
  Transform& heroTransform() override { return transform(); }
  bool Isdead() const override { return false; }
  float facing() const override { return 1.0f; }
  void InitModel(const ModelSO&) override {}
  bool interacting() const override { return false; }
  void setInteracting(bool) override {}
  void SetBoundryPosition(float, float) override {}
  void ReleaseBoundryPosition() override {}
  void SupplyRecover(float, float, float) override {}
  void TakenDamage(float, int) override {}
  void Knock(Vec2, float) override {}
  void AwakeFromKnock() override {}
  bool CheckIsDash() override { return false; }
  void Hurting() override {}
};

struct Field {
  Field() {
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    quiet = setLogSink([](LogLevel, std::string_view) {});
    engine = std::make_unique<Engine>();
    physics = std::make_unique<PhysicsSystem>(SystemConfig{}, PhysicsSettings::fromContent());
    engine->addSystem(physics.get(), PhysicsSystem::kPriority);
    engine->addSystem(&animation, 0);
    World& world = engine->world();
    // Two long floors: patrols on the upper, chases on the lower, out of each other's sight.
    for (float y : {0.0f, 20.0f}) {
      SceneObject* ground = world.createObject("Ground");
      ground->setLayer(Layers::index("Ground"));
      ground->transform().setPosition({0.0f, y - 1.0f});
      ground->addComponent<BoxCollider>()->setSize({40000.0f, 2.0f});
    }
    SceneObject* holder = world.createObject("Stage");
    holder->setActive(false);
    stage = holder->addComponent<StageControl>();
    TemplateRef wanderer;
    wanderer.path = "Enemies/Wanderer";
    wanderer.asset = Content::instance().loadTemplate(wanderer.path);
    stage->pools.EInstantiateTmp = {{wanderer, kEnemies}};
    holder->setActive(true);
    SceneObject* far = world.createObject("Hero");
    far->transform().setPosition({-30000.0f, 50.0f});
    stage->player = far->addComponent<Bystander>()->handleAs<IHero>();
    for (int i = 0; i < kEnemies; ++i) {
      const bool chasing = i % 2 == 1;
      const float x = static_cast<float>(i / 2) * 30.0f;
      const float y = chasing ? 0.0f : 20.0f;
      // Patrols turn at their zone's edges; chases run in a zone as long as the floor.
      const float min = chasing ? -15000.0f : x - 4.0f, max = chasing ? 15000.0f : x + 4.0f;
      SceneObject* enemy = stage->pools.PoolingEnemy(0, {x, y}, min, max, 0, 0, i);
      enemy->getComponent<BasicEnemyCtr>()->InitRespawn({x, y}, min, max, 1);
      enemy->setActive(true);
      if (!chasing) continue;
      // Something to chase that keeps ahead of the chaser, in its front box and out of
      // its reach.
      SceneObject* lure = world.createObject("Lure");
      lure->setLayer(Layers::index("Player"));
      lure->transform().setPosition({x + 5.0f, y + 1.0f});
      auto* body = lure->addComponent<RigidBody>();
      body->setBodyType(BodyType::Kinematic);
      lure->addComponent<BoxCollider>()->setSize({0.8f, 1.8f});
      lures.push_back(body);
    }
  }
  ~Field() {
    engine->removeSystem(&animation);
    engine->removeSystem(physics.get());
    physics.reset();
    engine.reset();
    setLogSink(quiet);
  }
  void step() {
    engine->runFrame(kStep);
    // The lures keep pace with the chase.
    if (!paced)
      for (RigidBody* body : lures) body->setVelocity({stage->pools.EnemyModelDatabase.at(0)->chasespeed, 0.0f});
    paced = true;
  }
  int chasing() const {
    int n = 0;
    for (const PooledObject& entry : stage->pools.enemypoolings)
      if (auto* e = entry.object->getComponent<BasicEnemyCtr>(); e->inputX >= 1.5f) ++n;
    return n;
  }

  LogSink quiet;
  AnimationSystem animation;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<PhysicsSystem> physics;
  StageControl* stage = nullptr;
  std::vector<RigidBody*> lures;
  bool paced = false;
};

void BM_LandEnemiesStep(benchmark::State& state) {
  Field field;
  // Warm-up: first frames and models, sequences started, every scratch list at its
  // size (the physics world's contact list grows to the most contacts one step has
  // seen, which a few patrols and turns take a minute of play to reach).
  for (int i = 0; i < 3000; ++i) field.step();
  const long long allocsBefore = allocations.load();
  for (auto _ : state) field.step();
  const double steps = static_cast<double>(state.iterations());
  state.counters["allocs/step"] = static_cast<double>(allocations.load() - allocsBefore) / steps;
  state.counters["chasing"] = field.chasing();
}
BENCHMARK(BM_LandEnemiesStep)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace duskrun

BENCHMARK_MAIN();
