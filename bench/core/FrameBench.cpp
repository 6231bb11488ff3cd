// One frame of the core with 2,000 active components, each with a per-frame hook, a
// per-step hook and one running sequence. Goal: under 0.1 ms a frame on one core.
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <benchmark/benchmark.h>

namespace duskrun {
namespace {

class Busy : public Component {
public:
  float value = 0.0f;
  int steps = 0;
  int resumes = 0;
  void onStart() override { startSequence(pulse()); }
  void onUpdate() override { value += Time::deltaTime(); }
  void onFixedUpdate() override { ++steps; }
  Sequence pulse() {
    while (true) {
      co_await nextFrame();
      ++resumes;
    }
  }
};

void coreFrame(benchmark::State& state) {
  Engine engine;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) engine.world().createObject("o")->addComponent<Busy>();
  engine.runFrame(1.0 / 90.0); // starts and first sequence runs
  for (auto _ : state) engine.runFrame(1.0 / 90.0);
  state.counters["components"] = count;
  state.counters["steps_per_frame"] =
      benchmark::Counter(static_cast<double>(engine.time().stepCount) / static_cast<double>(engine.time().frameCount));
}
BENCHMARK(coreFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace duskrun

BENCHMARK_MAIN();
