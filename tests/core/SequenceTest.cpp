// Timed sequences and scheduled calls: when they run, and that they never outlive
// their owner's activation.
#include "TestSupport.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace duskrun::test {
namespace {

// The counters are the tests' only evidence: ticks rises with a resumed step, finished when a
// sequence reaches its end, calls with a scheduled run of Tick.
class Counter : public Component {
public:
  int ticks = 0;
  int finished = 0;
  int calls = 0;
  bool stopSelf = false;
  void Tick() { ++calls; }

  Sequence everyFrame() {
    while (true) {
      co_await nextFrame();
      ++ticks;
    }
  }
  Sequence child() {
    co_await waitSeconds(0.5f);
    ++ticks;
  }
  // Awaiting a child holds the parent until that child has ended, so the two half-second waits
  // follow each other and finished rises only after about one second.
  Sequence parent() {
    co_await child();
    co_await child();
    ++finished;
  }
  Sequence selfStopping() {
    co_await nextFrame();
    ++ticks;
    stopAllSequences(); // must not tear the frame down while it runs
    ++ticks;
    co_await nextFrame();
    ++ticks; // never reached
  }
  Sequence deactivatesOwner() {
    co_await nextFrame();
    object().setActive(false);
    ++ticks;
    co_await nextFrame();
    ++ticks; // never reached
  }
  Sequence realWait() {
    co_await waitRealSeconds(0.5f);
    ++finished;
  }
};

// schedule and its relatives find Tick by this registered name; a name with no operation behind it
// ends in a log line.
DUSKRUN_COMPONENT(Counter) { type.field("ticks", &Counter::ticks).operation("Tick", &Counter::Tick); }

struct Fixture : ::testing::Test {
  Engine engine;
  Counter* counter = nullptr;
  SceneObject* object = nullptr;
  void SetUp() override {
    object = engine.world().createObject("o");
    counter = object->addComponent<Counter>();
  }
  void frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.runFrame(dt);
  }
};

using Sequences = Fixture;

TEST_F(Sequences, NestedSequencesRunInOrderOnScaledTime) {
  SequenceId id = counter->startSequence(counter->parent());
  // 44 frames are 0.489 s, just short of the first 0.5 s wait, and 46 are 0.511 s, just past it. A
  // frame of margin on each side keeps the rounding of 1/90 from deciding the result.
  frames(44);
  EXPECT_EQ(counter->ticks, 0);
  frames(2);
  EXPECT_EQ(counter->ticks, 1);
  frames(45);
  EXPECT_EQ(counter->ticks, 2);
  EXPECT_EQ(counter->finished, 1);
  EXPECT_FALSE(counter->isRunning(id));
}

TEST_F(Sequences, StopOneLeavesTheOthers) {
  SequenceId a = counter->startSequence(counter->everyFrame());
  counter->startSequence(counter->everyFrame());
  frames(3);
  EXPECT_EQ(counter->ticks, 6);
  counter->stopSequence(a);
  frames(3);
  EXPECT_EQ(counter->ticks, 9);
  EXPECT_FALSE(counter->isRunning(a));
}

struct StopCase {
  const char* name;
  // A plain function pointer, so the lambdas below cannot capture and must reach everything
  // through the fixture.
  void (*stop)(Fixture&);
};
// A failing case names itself.
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

// Fixture already brings in ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring a second Test base.
class SequenceStops : public Fixture, public ::testing::WithParamInterface<StopCase> {};

TEST_P(SequenceStops, NothingRunsAfterwardsAndNothingLeaks) {
  counter->startSequence(counter->everyFrame());
  counter->startSequence(counter->parent());
  // Due after about 9 frames, so it is still pending when the stop comes after frame 2.
  counter->schedule("Tick", 0.1f);
  frames(2);
  const int ticksBefore = counter->ticks;
  // Two of the cases destroy the component, so a handle is asked afterwards in place of the raw
  // pointer, and the counter checks are skipped once it is gone.
  Handle<Counter> handle = counter->handleAs<Counter>();
  GetParam().stop(*this);
  // 1.33 s, longer than the 0.1 s call and both waits of parent together, so whatever survived the
  // stop would show.
  frames(120);
  if (Counter* alive = handle.get()) {
    EXPECT_EQ(alive->ticks, ticksBefore);
    EXPECT_EQ(alive->calls, 0);
    EXPECT_FALSE(alive->isScheduled("Tick"));
  }
  EXPECT_EQ(engine.world().runningSequenceCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Owner, SequenceStops,
    ::testing::Values(StopCase{"StopAll", [](Fixture& f) { f.counter->stopAllSequences(); f.counter->cancelAllScheduled(); }},
                      StopCase{"Deactivate", [](Fixture& f) { f.object->setActive(false); }},
                      StopCase{"DeactivateParent",
                               [](Fixture& f) {
                                 SceneObject* p = f.engine.world().createObject("parent");
                                 f.object->setParent(p);
                                 p->setActive(false);
                               }},
                      StopCase{"Disable", [](Fixture& f) { f.counter->setEnabled(false); }},
                      StopCase{"Destroy", [](Fixture& f) { f.engine.world().destroy(f.object); }},
                      StopCase{"DestroyComponent", [](Fixture& f) { f.engine.world().destroy(f.counter); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sequences, ASequenceMayStopItselfOrDeactivateItsOwner) {
  counter->startSequence(counter->selfStopping());
  frames(5);
  // One tick before the stop and one after it in the same step; the third, a frame later, never
  // comes.
  EXPECT_EQ(counter->ticks, 2);
  counter->ticks = 0;
  counter->startSequence(counter->deactivatesOwner());
  frames(5);
  EXPECT_EQ(counter->ticks, 1);
  EXPECT_EQ(engine.world().runningSequenceCount(), 0u);
}

TEST_F(Sequences, StartingOnAnInactiveComponentDoesNothing) {
  object->setActive(false);
  EXPECT_EQ(counter->startSequence(counter->everyFrame()), 0u);
  // Activation does not revive the refused sequence: the id 0 meant that nothing was kept to start
  // later.
  object->setActive(true);
  frames(3);
  EXPECT_EQ(counter->ticks, 0);
}

TEST_F(Sequences, RealTimeWaitsRunWhilePlayIsFrozen) {
  counter->startSequence(counter->realWait());
  counter->startSequence(counter->child());
  Time::setTimeScale(0.0f);
  // 60 frames are 0.667 s of real time, past the 0.5 s wait, while scaled time stands still.
  frames(60);
  EXPECT_EQ(counter->finished, 1) << "the real-time wait is over";
  EXPECT_EQ(counter->ticks, 0) << "the scaled wait is frozen";
}

using Scheduled = Fixture;

TEST_F(Scheduled, RunsAfterItsDelayAndCanBeCancelledByName) {
  counter->schedule("Tick", 0.5f);
  EXPECT_TRUE(counter->isScheduled("Tick"));
  frames(44);
  EXPECT_EQ(counter->calls, 0);
  frames(2);
  EXPECT_EQ(counter->calls, 1);
  EXPECT_FALSE(counter->isScheduled("Tick"));

  counter->schedule("Tick", 0.2f);
  counter->cancelScheduled("Tick");
  frames(30);
  EXPECT_EQ(counter->calls, 1);
}

TEST_F(Scheduled, RepeatingCallsKeepTheirRhythm) {
  counter->scheduleRepeating("Tick", 0.0f, 0.25f);
  // One second holds the calls due at 0, 0.25, 0.5 and 0.75 s; the fifth is not reached.
  frames(90);
  EXPECT_EQ(counter->calls, 4);
}

TEST_F(Scheduled, AnUnknownOperationIsLoggedNotFatal) {
  LogCapture log;
  counter->schedule("NoSuchOperation", 0.0f);
  frames(2);
  EXPECT_TRUE(log.contains("no operation \"NoSuchOperation\""));
}

} // namespace
} // namespace duskrun::test
