// One run of the stage's per-step event with as many handlers as a crowded stage hooks
// into it (enemies, a boss, the movers, the combat lock). Each handler holds a
// receiver and a member-function pointer, as the hero's input handlers do. Goal: a
// run costs the calls and nothing else: no allocation, no copy of any handler.
#include "engine/core/Event.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace duskrun {
namespace {

struct Receiver {
  int steps = 0;
  void step() { ++steps; }
};

void eventRun(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Event<> event;
  std::vector<Receiver> receivers(static_cast<size_t>(count));
  EventConnections connections;
  void (Receiver::*method)() = &Receiver::step;
  for (Receiver& receiver : receivers)
    connections.add(event.add([target = &receiver, method] { (target->*method)(); }));
  for (auto _ : state) event.invoke();
  state.counters["handlers"] = count;
  benchmark::DoNotOptimize(receivers.front().steps);
}
BENCHMARK(eventRun)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace duskrun
