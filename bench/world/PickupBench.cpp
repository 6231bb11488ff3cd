// 100 coins homing in on a hero who keeps moving and 50 items lying about, one physics
// step at a time, with a coin asked of the pool every step (the pool's worst case: all
// of it out, scanned to the end): the coins' magnet, the items' glints, the triggers
// moved through the physics world. Goal: under 0.1 ms per step with no allocation per
// step ("allocs/step" must read 0). BM_CoinHandOut shows what handing a coin out (and
// taking it back) costs, burst start included.
#include "AllocationCounter.h"

#include "combat/IHero.h"
#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "stage/InventoryControl.h"
#include "stage/StageControl.h"
#include "world/Pickupable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using duskrun::test::allocations;

namespace duskrun {
namespace {

constexpr int kCoins = 100;
constexpr int kLying = 50;
constexpr double kStep = 0.02;

// A hero with nothing to touch coins by, so they home in for ever.
class RunningHero : public Component, public IHero {
public:
  Transform& heroTransform() override { return transform(); }
  bool Isdead() const override { return false; }
  float facing() const override { return 1.0f; }
  void InitModel(const ModelSO&) override {}
  bool interacting() const override { return false; }
  void setInteracting(bool) override {}
  void SupplyRecover(float, float, float) override {}
  void SetBoundryPosition(float, float) override {}
  void ReleaseBoundryPosition() override {}
  void TakenDamage(float, int) override {}
  void Knock(Vec2, float) override {}
  void AwakeFromKnock() override {}
  bool CheckIsDash() override { return false; }
  void Hurting() override {}
};

struct Field {
  explicit Field(int coins) {
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    engine = std::make_unique<Engine>();
    physics = std::make_unique<PhysicsSystem>(SystemConfig{}, PhysicsSettings::fromContent());
    engine->addSystem(physics.get(), PhysicsSystem::kPriority);
    World& world = engine->world();
    // The stage as the coins see it: its hero and its inventory.
    SceneObject* holder = world.createObject("Stage");
    holder->setActive(false);
    stage = holder->addComponent<StageControl>();
    StageControl::INSTANCE = stage->handleAs<StageControl>();
    SceneObject* runner = world.createObject("Hero");
    hero = runner->addComponent<RunningHero>();
    stage->player = hero->handleAs<IHero>();
    SceneObject* pack = world.createObject("Inventory");
    pack->setActive(false);
    inventory = pack->addComponent<InventoryControl>();
    inventory->coinamount = static_cast<short>(coins);
    inventory->coinprefeb.path = "World/Coin";
    inventory->coinprefeb.asset = Content::instance().loadTemplate("World/Coin");
    stage->inventory = inventory->handleAs<InventoryControl>();
    pack->setActive(true);
    auto lying = Content::instance().loadTemplate("World/Pickups/SmallPotion");
    for (int i = 0; i < kLying; ++i) {
      InstantiateOptions options;
      options.position = {200.0f + 2.0f * static_cast<float>(i), 0.0f};
      instantiate(world, *lying, options);
    }
    engine->runFrame(kStep);
  }
  ~Field() {
    StageControl::INSTANCE.reset();
    engine->removeSystem(physics.get());
    physics.reset();
    engine.reset();
  }
  // A coin out at a point round the hero, homing in on a place of its own round it, as
  // coins dropped all about would: not all on one spot.
  SceneObject* drop() {
    const float angle = static_cast<float>(dropped++) * 2.39996f;
    const Vec2 way{std::cos(angle), std::sin(angle)};
    SceneObject* coin = inventory->VCoinPooling(hero->transform().position() + way * 14.0f);
    if (coin) coin->getComponent<Pickupable>()->magnetoffset = way * 6.0f;
    return coin;
  }
  void step() {
    ++steps;
    hero->transform().setPosition({30.0f * std::sin(static_cast<float>(steps) * 0.01f), 0.0f});
    benchmark::DoNotOptimize(drop());
    engine->runFrame(kStep);
  }
  int homing() const {
    int n = 0;
    for (const auto& coin : inventory->coinpooling)
      if (coin && coin->activeSelf())
        n += coin->getComponent<Pickupable>()->delay > coin->getComponent<Pickupable>()->splashtime;
    return n;
  }

  std::unique_ptr<Engine> engine;
  std::unique_ptr<PhysicsSystem> physics;
  StageControl* stage = nullptr;
  RunningHero* hero = nullptr;
  InventoryControl* inventory = nullptr;
  int dropped = 0;
  long long steps = 0;
};

void BM_CoinsAndPickupsStep(benchmark::State& state) {
  Field field(kCoins);
  for (int i = 0; i < kCoins; ++i) field.drop();
  // Past the bursts and the magnet's wait, into the chase.
  for (int i = 0; i < 200; ++i) field.step();
  const long long allocsBefore = allocations.load();
  for (auto _ : state) field.step();
  const double steps = static_cast<double>(state.iterations());
  state.counters["allocs/step"] = static_cast<double>(allocations.load() - allocsBefore) / steps;
  state.counters["homing"] = field.homing();
}
BENCHMARK(BM_CoinsAndPickupsStep)->Unit(benchmark::kMicrosecond);

// One coin handed out and, a step later, taken back, in a field of its own.
void BM_CoinHandOut(benchmark::State& state) {
  Field field(8);
  long long inHandOut = 0;
  long long rounds = 0;
  for (auto _ : state) {
    const long long before = allocations.load();
    SceneObject* coin = field.drop();
    inHandOut += allocations.load() - before;
    ++rounds;
    state.PauseTiming();
    field.engine->runFrame(kStep);
    state.ResumeTiming();
    if (coin) coin->setActive(false);
  }
  state.counters["allocs/handout"] = static_cast<double>(inHandOut) / static_cast<double>(rounds);
}
BENCHMARK(BM_CoinHandOut)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace duskrun

BENCHMARK_MAIN();
