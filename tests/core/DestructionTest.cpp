// Deferred destruction, weak handles and the INSTANCE singletons built on them.
#include "TestSupport.h"

#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace duskrun::test {
namespace {

class Manager : public Component {
public:
  // Static, so it outlasts each test's engine; the singleton test resets it at both ends so that
  // no claim leaks between tests.
  static inline Handle<Manager> INSTANCE;
  bool claimed = false;
  // Takes INSTANCE if it holds no live object; otherwise this object goes away.
  void onCreated() override {
    if (INSTANCE) {
      // destroy only marks the object, so the duplicate can still be read for the rest of the
      // frame; the return below keeps claimed false.
      object().world().destroy(&object());
      return;
    }
    INSTANCE = handleAs<Manager>();
    claimed = true;
  }
};

class DestroysInUpdate : public Component {
public:
  Handle<SceneObject> target;
  std::vector<std::string>* journal = nullptr;
  void onUpdate() override {
    // The handle yields null once the target is gone, so a later frame neither destroys again nor
    // adds a second entry.
    if (SceneObject* t = target.get()) {
      object().world().destroy(t);
      journal->push_back(t->activeInHierarchy() ? "still active" : "gone");
    }
  }
};

TEST(Destruction, IsDeferredToTheEndOfTheFrameAndRunsHooksOnce) {
  std::vector<std::string> journal; // outlives the engine, whose teardown still reports
  Engine engine;
  SceneObject* victim = engine.world().createObject("victim");
  // The recorder sits on a child, so its hooks show that destroying the parent reaches descendants
  // too.
  SceneObject* child = engine.world().createObject("child", victim);
  auto* recorder = child->addComponent<Recorder>(&journal);
  auto* killer = engine.world().createObject("killer")->addComponent<DestroysInUpdate>();
  killer->target = victim->handle();
  killer->journal = &journal;
  // After the frame the raw pointers dangle; only the handles can still be asked whether their
  // objects live.
  Handle<SceneObject> victimHandle = victim->handle();
  Handle<Recorder> recorderHandle = recorder->handleAs<Recorder>();

  engine.runFrame(0.001);
  EXPECT_FALSE(victimHandle) << "gone once the frame is over";
  EXPECT_FALSE(recorderHandle);
  engine.world().destroy(victimHandle.get()); // destroying nothing is harmless
  engine.runFrame(0.001);

  // r.late follows "still active": an object destroyed during update still gets its late update,
  // and deactivation and destruction come after it. The second frame adds nothing, so each hook
  // appears once.
  const std::vector<std::string> expected = {"r.created", "r.activated", "r.start", "r.update",
                                             "still active", "r.late", "r.deactivated", "r.destroyed"};
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(engine.world().objectCount(), 1u);
}

TEST(Destruction, ANeverActivatedComponentGetsNoDestroyHook) {
  std::vector<std::string> journal; // outlives the engine, whose teardown still reports
  Engine engine;
  SceneObject* object = engine.world().createObject("o");
  // Inactive before the component is added, so onCreated does not run and there is nothing for a
  // destroy hook to pair with.
  object->setActive(false);
  object->addComponent<Recorder>(&journal);
  engine.world().destroy(object);
  engine.runFrame(0.001);
  EXPECT_TRUE(journal.empty());
}

TEST(Singletons, InstanceIsEmptyOnceItsSceneIsGoneAndTheNextOneTakesIt) {
  Manager::INSTANCE.reset();
  Engine engine;
  engine.world().setCurrentScene(5);
  auto* first = engine.world().createObject("first")->addComponent<Manager>();
  auto* second = engine.world().createObject("second")->addComponent<Manager>();
  EXPECT_TRUE(first->claimed);
  EXPECT_FALSE(second->claimed);
  engine.runFrame(0.001);
  EXPECT_EQ(Manager::INSTANCE.get(), first);
  EXPECT_EQ(engine.world().findObject("second"), nullptr) << "the duplicate destroyed its own object";

  // No frame is run between this and the check: destroyScene empties the handle at once, unlike
  // destroy.
  engine.world().destroyScene(5);
  EXPECT_FALSE(Manager::INSTANCE) << "an instance destroyed with its scene counts as none";
  engine.world().setCurrentScene(6);
  auto* third = engine.world().createObject("third")->addComponent<Manager>();
  EXPECT_TRUE(third->claimed);
  Manager::INSTANCE.reset();
}

TEST(Singletons, PersistentObjectsSurviveSceneUnload) {
  Engine engine;
  engine.world().setCurrentScene(3);
  SceneObject* keeper = engine.world().createObject("keeper");
  SceneObject* keptChild = engine.world().createObject("kept", keeper);
  SceneObject* local = engine.world().createObject("local");
  // Only the parent is marked; the child is spared through it.
  keeper->markPersistent();
  Handle<SceneObject> kept = keptChild->handle(), gone = local->handle();
  engine.world().destroyScene(3);
  EXPECT_TRUE(kept);
  EXPECT_FALSE(gone);
}

} // namespace
} // namespace duskrun::test
