// The frame order and the lifecycle every component relies on.
#include "TestSupport.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <limits>

namespace duskrun::test {
namespace {

// Writes its phases into the same journal as the components' hooks, so one list shows how the two
// interleave.
class PhaseSystem : public EngineSystem {
public:
  explicit PhaseSystem(std::vector<std::string>& j) : journal(j) {}
  std::vector<std::string>& journal;
  void input() override { journal.push_back("sys.input"); }
  void beforePhysicsStep() override { journal.push_back("sys.beforeStep"); }
  void physicsStep(float) override { journal.push_back("sys.step"); }
  void afterPhysicsStep() override { journal.push_back("sys.afterStep"); }
  void animate(float, float) override { journal.push_back("sys.animate"); }
  void visibility() override { journal.push_back("sys.visibility"); }
  void draw() override { journal.push_back("sys.draw"); }
  void frameEnded() override { journal.push_back("sys.frameEnded"); }
};

// Runs one endless sequence for each of three kinds of wait, to show where in the frame each
// resumes.
class Waiter : public Component {
public:
  std::vector<std::string>* journal = nullptr;
  void onStart() override {
    startSequence(wait(nextStep(), "seq.step"));
    startSequence(wait(nextFrame(), "seq.frame"));
    startSequence(wait(endOfFrame(), "seq.endOfFrame"));
  }
  // Both parameters are taken by value and so live in the coroutine's own frame; a reference to
  // the temporary label would dangle after the first suspension.
  Sequence wait(WaitAwaiter awaiter, std::string label) {
    while (true) {
      co_await awaiter;
      journal->push_back(label);
    }
  }
};

TEST(FrameOrder, EveryPhaseRunsInTheDocumentedOrder) {
  std::vector<std::string> journal; // outlives the engine, whose teardown still reports
  Engine engine;
  PhaseSystem system(journal);
  engine.addSystem(&system, 0);
  SceneObject* object = engine.world().createObject("o");
  object->addComponent<Recorder>(&journal);
  auto* waiter = object->addComponent<Waiter>();
  waiter->journal = &journal;
  journal.clear();
  // 0.02 s of scaled time: exactly one physics step is due.
  engine.runFrame(0.02);
  // The first frame holds the one-time r.start and the start of the sequences; only the second is
  // a steady frame to compare.
  journal.clear();
  engine.runFrame(0.02);
  const std::vector<std::string> expected = {
      "sys.input",   "r.fixed",   "seq.step",    "sys.beforeStep", "sys.step",          "sys.afterStep",
      "r.update",    "seq.frame", "sys.animate", "r.late",         "seq.endOfFrame", "sys.visibility",
      "sys.draw",    "sys.frameEnded"};
  EXPECT_EQ(journal, expected);
  // The system is declared after the engine and dies before it, so it must be taken out first.
  engine.removeSystem(&system);
}

TEST(FrameOrder, StartRunsOnceBeforeTheFirstUpdateAndHooksFollowActivation) {
  std::vector<std::string> journal; // outlives the engine, whose teardown still reports
  Engine engine;
  SceneObject* object = engine.world().createObject("o");
  object->setActive(false);
  object->addComponent<Recorder>(&journal);
  engine.runFrame(0.001);
  EXPECT_TRUE(journal.empty()) << "an inactive object's component is not even created";
  object->setActive(true);
  engine.runFrame(0.001);
  // Toggling between frames runs both hooks, but neither r.created nor r.start comes again: they
  // belong to the component's life, not to an activation.
  object->setActive(false);
  object->setActive(true);
  engine.runFrame(0.001);
  const std::vector<std::string> expected = {"r.created", "r.activated", "r.start",       "r.update", "r.late",
                                             "r.deactivated", "r.activated", "r.update", "r.late"};
  EXPECT_EQ(journal, expected);
}

TEST(FrameOrder, CatchUpIsCappedAfterAStall) {
  Engine engine;
  engine.runFrame(5.0);
  // 0.1 s at most feeds the steps: five of 0.02 s, not 250.
  EXPECT_EQ(engine.time().stepCount, 5);
  // Real time keeps the whole stall; the cap holds back only what feeds the steps.
  EXPECT_NEAR(engine.time().unscaledTime, 5.0, 1e-9);
}

TEST(FrameOrder, TimeScaleZeroFreezesStepsButNotRealTime) {
  Engine engine;
  Time::setTimeScale(0.0f);
  // Thirty frozen frames must leave no debt of time behind: the count of 50 below comes from the
  // later 90 frames alone.
  for (int i = 0; i < 30; ++i) engine.runFrame(kFrame);
  EXPECT_EQ(engine.time().stepCount, 0);
  EXPECT_DOUBLE_EQ(engine.time().time, 0.0);
  EXPECT_NEAR(engine.time().unscaledTime, 30 * kFrame, 1e-9);
  Time::setTimeScale(1.0f);
  for (int i = 0; i < 90; ++i) engine.runFrame(kFrame);
  // 90 frames of kFrame make one second, and 1.0 / 0.02 gives 50 steps.
  EXPECT_NEAR(engine.time().time, 1.0, 1e-6);
  EXPECT_EQ(engine.time().stepCount, 50);
}

TEST(FrameOrder, GameSpeedSlowsPlayButNotRealTimeAndAPauseStillFreezes) {
  Engine engine;
  ASSERT_TRUE(Time::setGameSpeed(0.5f));
  // One real second at half speed is 0.5 s of play, and 0.5 / 0.02 gives 25 steps.
  for (int i = 0; i < 90; ++i) engine.runFrame(kFrame);
  EXPECT_NEAR(engine.time().time, 0.5, 1e-6);
  EXPECT_EQ(engine.time().stepCount, 25);
  EXPECT_NEAR(engine.time().unscaledTime, 1.0, 1e-9);
  EXPECT_FLOAT_EQ(engine.time().deltaTime, static_cast<float>(kFrame * 0.5));
  // A pause and its end set the scale alone; the player's speed outlives both.
  Time::setTimeScale(0.0f);
  for (int i = 0; i < 30; ++i) engine.runFrame(kFrame);
  EXPECT_EQ(engine.time().stepCount, 25);
  Time::setTimeScale(1.0f);
  for (int i = 0; i < 90; ++i) engine.runFrame(kFrame);
  // 25 + 25: the speed is still a half. Had the pause reset it to 1, this second would have added
  // 50 and the count would be 75.
  EXPECT_EQ(engine.time().stepCount, 50);
}

TEST(FrameOrder, GameSpeedTakesOnlyASlowerPace) {
  Engine engine;
  LogCapture log;
  // NaN fails every ordered comparison, so it is refused only by a check that asks whether the
  // value is in range, not whether it is out of it. A refused value leaves the speed at 1.
  for (float refused : {0.0f, -0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_FALSE(Time::setGameSpeed(refused)) << refused;
    EXPECT_FLOAT_EQ(Time::gameSpeed(), 1.0f);
  }
  EXPECT_TRUE(log.contains("game speed")) << log.text();
  for (float taken : {0.5f, 0.75f, 1.0f}) EXPECT_TRUE(Time::setGameSpeed(taken)) << taken;
}

TEST(FrameOrder, AssistedOnceSlowedUntilCleared) {
  Engine engine;
  engine.runFrame(kFrame);
  EXPECT_FALSE(Time::assisted());
  // Choosing a speed while paused and taking it back is not playing slowed.
  Time::setTimeScale(0.0f);
  Time::setGameSpeed(0.75f);
  // This frame runs with the scale at zero and the speed at 0.75, and it must not set the mark: a
  // chosen speed counts only in a frame where time moves.
  engine.runFrame(kFrame);
  Time::setGameSpeed(1.0f);
  Time::setTimeScale(1.0f);
  engine.runFrame(kFrame);
  EXPECT_FALSE(Time::assisted());
  Time::setGameSpeed(0.75f);
  engine.runFrame(kFrame);
  Time::setGameSpeed(1.0f);
  // A later second at full speed does not wear the mark away; clearAssisted is what removes it.
  for (int i = 0; i < 90; ++i) engine.runFrame(kFrame);
  EXPECT_TRUE(Time::assisted()) << "one slowed frame marks the run";
  Time::clearAssisted();
  EXPECT_FALSE(Time::assisted());
}

TEST(Hierarchy, DeactivatingAParentDeactivatesChildrenAndBack) {
  std::vector<std::string> journal; // outlives the engine, whose teardown still reports
  Engine engine;
  SceneObject* parent = engine.world().createObject("p");
  SceneObject* child = engine.world().createObject("c", parent);
  child->addComponent<Recorder>(&journal, "c");
  child->setActive(false);
  // The child is already off by its own flag, so switching the parent off and on runs no hooks:
  // the journal gets nothing between c.deactivated and the next c.activated.
  parent->setActive(false);
  parent->setActive(true);
  EXPECT_FALSE(child->activeInHierarchy()) << "the child's own flag still holds it";
  child->setActive(true);
  parent->setActive(false);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  const std::vector<std::string> expected = {"c.created", "c.activated", "c.deactivated", "c.activated",
                                             "c.deactivated"};
  EXPECT_EQ(journal, expected);
}

TEST(Hierarchy, WorldPlacementFollowsParentsIncludingMirroring) {
  Engine engine;
  SceneObject* parent = engine.world().createObject("p");
  SceneObject* child = engine.world().createObject("c", parent);
  parent->transform().setPosition({10, 0});
  child->transform().setLocalPosition({2, 1});
  EXPECT_EQ(child->transform().position(), (Vec2{12, 1}));
  parent->transform().setLocalScale({-1, 1});
  EXPECT_EQ(child->transform().position(), (Vec2{8, 1})) << "a negative x scale mirrors the children";
  EXPECT_EQ(child->transform().right(), (Vec2{-1, 0}));
  parent->transform().setLocalScale({1, 1});
  // A quarter turn takes the local (2, 1) to (-1, 2); added to the parent's (10, 0) that gives (9,
  // 2).
  parent->transform().setLocalRotation(90);
  EXPECT_NEAR(child->transform().position().x, 9.0f, 1e-5f);
  EXPECT_NEAR(child->transform().position().y, 2.0f, 1e-5f);
  // Reparenting keeps the world placement.
  SceneObject* other = engine.world().createObject("o");
  other->transform().setPosition({-5, -5});
  Vec2 before = child->transform().position();
  // The new parent has no rotation or scale, so staying at (9, 2) under (-5, -5) means a local
  // position of (14, 7).
  child->setParent(other);
  EXPECT_NEAR(child->transform().position().x, before.x, 1e-5f);
  EXPECT_NEAR(child->transform().position().y, before.y, 1e-5f);
  EXPECT_EQ(child->path(), "o/c");
}

TEST(Hierarchy, MovingAParentMarksChildrenChanged) {
  Engine engine;
  SceneObject* parent = engine.world().createObject("p");
  SceneObject* child = engine.world().createObject("c", parent);
  // Drops any mark left by the setup, so that the next check sees the parent's move alone.
  child->transform().clearChanged();
  parent->transform().translate({1, 0});
  EXPECT_TRUE(child->transform().hasChanged());
  child->transform().clearChanged();
  child->transform().setPositionAndRotationFromSimulation({3, 3}, 10);
  EXPECT_FALSE(child->transform().hasChanged()) << "the physics write-back must not look like a move by code";
}

} // namespace
} // namespace duskrun::test
