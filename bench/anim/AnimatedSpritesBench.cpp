// A crowd of animated sprites: every animator steps (state machine, clip time, frame
// changes, events) and every visible renderer adds its sprite to the draw list, as
// one frame does; landing heroes puff dust. Goal: under 0.5 ms a frame for 500 sprites on one core.
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace duskrun {
namespace {

struct Crowd {
  explicit Crowd(int count) {
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    render = std::make_unique<RenderSystem>();
    engine.addSystem(&animation, 300);
    engine.addSystem(render.get(), 400);
    SceneObject* cameraObject = engine.world().createObject("Camera");
    cameraObject->addComponent<Camera>()->orthographicSize = 30.0f;
    const char* controllers[] = {"anim/Demo/Hero0Showcase", "anim/Demo/Hero1Showcase"};
    const char* starts[] = {"Idle", "Run", "Jump", "Fall"};
    for (int i = 0; i < count; ++i) {
      SceneObject* hero = engine.world().createObject("Hero");
      // A grid that fills the view, about a third of it mirrored.
      hero->transform().setPosition(
          {-50.0f + static_cast<float>(i % 40) * 2.5f, -28.0f + static_cast<float>(i / 40) * 2.5f});
      if (i % 3 == 0) hero->transform().setLocalScale({-1.0f, 1.0f});
      SceneObject* body = engine.world().createObject("Body", hero);
      auto* sprite = body->addComponent<SpriteRenderer>();
      sprite->sortingLayer = "Characters";
      sprite->sortingOrder = i % 7;
      auto* animator = body->addComponent<Animator>();
      animator->startState = starts[i % 4];
      animator->startTime = static_cast<float>(i % 13) / 13.0f;
      animator->setControllerPath(controllers[i % 2]);
      // The landing dust the fall clip's event starts.
      auto* dust = body->addComponent<ParticleEffect>();
      dust->playOnStart = false;
      dust->duration = 0.1f;
      dust->bursts = {{0.0f, 6}};
      dust->lifetime = {0.2f, 0.4f};
      dust->stop(true);
    }
    engine.runFrame(1.0 / 90.0);
  }
  ~Crowd() {
    engine.world().destroyScene(engine.world().currentScene());
    engine.removeSystem(render.get());
    engine.removeSystem(&animation);
  }
  Engine engine;
  AnimationSystem animation;
  std::unique_ptr<RenderSystem> render;
};

// Animation, visibility and the draw list: the animation and drawing part of a frame.
void animateAndBuildDrawList(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  const float dt = 1.0f / 90.0f;
  for (auto _ : state) {
    DrawList::current().clear();
    AnimationSystem::stepAll(dt, dt);
    crowd.render->animate(dt, dt);
    crowd.render->visibility();
    crowd.render->draw();
    benchmark::DoNotOptimize(DrawList::current().sprites().data());
  }
  state.counters["sprites"] = static_cast<double>(DrawList::current().sprites().size());
}
BENCHMARK(animateAndBuildDrawList)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same crowd through a whole headless frame (core hooks, physics steps, sorting-free).
void wholeHeadlessFrame(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  for (auto _ : state) crowd.engine.runFrame(1.0 / 90.0);
}
BENCHMARK(wholeHeadlessFrame)->Arg(500)->Unit(benchmark::kMicrosecond);

// Sorting the list into drawing order, which the window back end does once per camera.
void sortDrawList(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  std::vector<DrawCommand> order;
  for (auto _ : state) {
    DrawList::current().sorted(DrawSpace::World, order);
    benchmark::DoNotOptimize(order.data());
  }
  state.counters["items"] = static_cast<double>(order.size());
}
BENCHMARK(sortDrawList)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace duskrun

BENCHMARK_MAIN();
