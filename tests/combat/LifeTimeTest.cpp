// Timed life and motion of reused objects: straight flight, expiry, the speed knob,
// being drawn to the hero and homing on locked enemies.
#include "CombatScene.h"

#include "combat/IERespawnShooter.h"
#include "combat/IHero.h"
#include "combat/LifeTimeControl.h"
#include "combat/StageLink.h"
#include "stage/StageControl.h"

#include <cmath>

namespace duskrun::test {
namespace {

// Slack for positions summed from many float steps, where an exact comparison could fail on
// rounding.
constexpr float kNear = 1e-3f;

class LifeTime : public ::testing::Test {
protected:
  // The object is inactive while its fields are set, because the timer and the motion start from
  // them on activation. The life given here is also the one that a later override falls back to.
  LifeTimeControl* mover(Vec2 at, float life, float speed, MovingDirection axis, int dir, float rotation = 0.0f) {
    SceneObject* o = scene.world().createObject("Mover");
    o->setActive(false);
    o->transform().setPosition(at);
    o->transform().setRotation(rotation);
    auto* m = o->addComponent<LifeTimeControl>();
    m->lifetime = life;
    m->speed = speed;
    m->movingDirection = axis;
    m->dir = dir;
    o->setActive(true);
    return m;
  }
  CombatScene scene;
};

TEST_F(LifeTime, FliesAlongItsOwnAxisForItsLifeThenGoesInactive) {
  struct Case {
    MovingDirection axis;
    int dir;
    float rotation;
    Vec2 travel;
  } cases[] = {
      {MovingDirection::Vertical, -1, 0.0f, {0.0f, -20.0f}},
      {MovingDirection::Horizontal, 1, 0.0f, {20.0f, 0.0f}},
      // A turned object flies where it points.
      {MovingDirection::Horizontal, 1, 90.0f, {0.0f, 20.0f}},
      {MovingDirection::Vertical, 1, 90.0f, {-20.0f, 0.0f}},
  };
  // At 10 units a second for 2 s each object travels 20. Turned by 90 degrees, its own right
  // points to +y and its own up to -x, which gives the last two rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.axis) * 10 + c.dir);
    LifeTimeControl* m = mover({0, 0}, 2.0f, 10.0f, c.axis, c.dir, c.rotation);
    // Steps are 0.02 s, so 1.98 s is one step short of the life and 2.02 s one past it. A step
    // covers 10 * 0.02 = 0.2 units, and the tolerance of 0.21 leaves room for rounding.
    scene.seconds(1.98);
    ASSERT_TRUE(m->object().activeSelf()) << "alive until its 2 s are up";
    scene.seconds(0.04);
    EXPECT_FALSE(m->object().activeSelf());
    const Vec2 at = m->transform().position();
    // One step either side of the 100 that fit in 2 s.
    EXPECT_NEAR(at.x, c.travel.x, 0.21f);
    EXPECT_NEAR(at.y, c.travel.y, 0.21f);
  }
}

TEST_F(LifeTime, AnOverriddenLifeIsResetOnDeactivationAndTheTimerRestartsOnReuse) {
  LifeTimeControl* m = mover({0, 0}, 1.0f, 0.0f, MovingDirection::Vertical, 1);
  m->object().setActive(false);
  // Deactivation resets lifetime, so an override has to be written after setActive(false) and
  // before the next activation.
  m->lifetime = 0.3f;
  m->object().setActive(true);
  scene.seconds(0.34);
  EXPECT_FALSE(m->object().activeSelf()) << "the override ended it after 0.3 s";
  EXPECT_FLOAT_EQ(m->lifetime, 1.0f) << "back to the template life";
  m->object().setActive(true);
  // 0.6 s lies past the 0.3 s override but short of the full 1 s; the next wait brings it to 1.04
  // s.
  scene.seconds(0.6);
  EXPECT_TRUE(m->object().activeSelf()) << "a reused object does not carry the old timer";
  scene.seconds(0.44);
  EXPECT_FALSE(m->object().activeSelf());
}

TEST_F(LifeTime, InfiniteLifeNeverExpiresAndExpiryDetachesFromTheParent) {
  LifeTimeControl* forever = mover({0, 0}, 0.1f, 0.0f, MovingDirection::Vertical, 1);
  forever->object().setActive(false);
  forever->isinifinity = true;
  forever->object().setActive(true);
  scene.seconds(1.0);
  EXPECT_TRUE(forever->object().activeSelf());

  SceneObject* holder = scene.world().createObject("Holder");
  LifeTimeControl* child = mover({0, 0}, 0.1f, 0.0f, MovingDirection::Vertical, 1);
  // An object still attached when reused would follow its old holder, so expiry has to clear the
  // parent.
  child->object().setParent(holder);
  scene.seconds(0.2);
  EXPECT_FALSE(child->object().activeSelf());
  EXPECT_EQ(child->object().parent(), nullptr);
}

TEST_F(LifeTime, BackgroundSpeedZeroHaltsARunningMoverAndRaisingItResumes) {
  LifeTimeControl* m = mover({0, 0}, 0.0f, 5.0f, MovingDirection::Horizontal, 1);
  m->object().setActive(false);
  m->isinifinity = true;
  m->object().setActive(true);
  // Ten steps are 0.2 s, which gives 5 * 0.2 = 1 unit here, none at speed 0, and 10 * 0.2 = 2
  // units once raised. The motion stays alive at speed 0, which is why raising it resumes.
  scene.step(10);
  const float moved = m->transform().position().x;
  EXPECT_NEAR(moved, 1.0f, kNear);
  m->ChangeBackgroundSpeed(0.0f);
  scene.step(10);
  EXPECT_NEAR(m->transform().position().x, moved, kNear);
  m->ChangeBackgroundSpeed(10.0f);
  scene.step(10);
  EXPECT_NEAR(m->transform().position().x, moved + 2.0f, kNear);

  // A zero speed at activation starts no motion, and raising it later does not either.
  LifeTimeControl* still = mover({0, 0}, 0.0f, 0.0f, MovingDirection::Horizontal, 1);
  still->ChangeBackgroundSpeed(5.0f);
  scene.step(5);
  EXPECT_FLOAT_EQ(still->transform().position().x, 0.0f);
}

// A hero as the layers below the stage see it.
class TestHero : public Component, public IHero {
public:
  // Drawn objects head for this transform; the other methods give fixed answers or do nothing.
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

// Points the stage link at a test hero and a test scan list, and puts it back after.
class LinkedStage : public LifeTime {
protected:
  void SetUp() override {
    saved_ = StageLink::instance();
    hero_ = scene.world().createObject("Hero");
    // Being static, it can be used by the lambda without a capture. It is assigned in a separate
    // statement because a static's initialiser runs only once, which would leave the next test
    // with the previous test's hero.
    static IHero* hero = nullptr;
    hero = hero_->addComponent<TestHero>();
    StageLink::instance().hero = [] { return hero; };
  }
  // The link outlives this test but the hero dies with the scene, so the saved copy goes back
  // before the scene is destroyed.
  void TearDown() override { StageLink::instance() = saved_; }
  SceneObject* hero_ = nullptr;

private:
  StageLink saved_;
};

TEST_F(LinkedStage, ADrawnObjectWaitsHalfASecondThenClosesOnTheHeroAndStops) {
  hero_->transform().setPosition({10.0f, 0.0f});
  LifeTimeControl* coin = mover({0, 0}, 0.0f, 5.0f, MovingDirection::Vertical, 1);
  coin->object().setActive(false);
  coin->isinifinity = true;
  coin->megnatize = true;
  coin->object().setActive(true);
  scene.seconds(0.48);
  EXPECT_FLOAT_EQ(coin->transform().position().x, 0.0f) << "still waiting";
  // Of the 1.48 s so far about 0.5 s was waiting, so the coin has covered up to 0.98 * 5 = 4.9
  // units. All 10 units need 2 s of movement, which is over before the last check at 3.48 s.
  scene.seconds(1.0);
  const float x = coin->transform().position().x;
  EXPECT_GT(x, 4.0f);
  EXPECT_LT(x, 5.2f) << "at most speed per second";
  scene.seconds(2.0);
  EXPECT_FLOAT_EQ(coin->transform().position().x, 10.0f) << "arrives exactly";
  EXPECT_FLOAT_EQ(coin->transform().position().y, 0.0f);
}

// A living or dead shooter, for homing.
class TestShooter : public Component, public IERespawnShooter {
public:
  bool dead = false;
  void InitRespawn(Vec2, float, float, float, float, float, int) override {}
  bool CheckID(int) override { return true; }
  bool CheckDead() override { return dead; }
  int GetID() override { return 0; }
  void SetRouteTarget(const std::vector<Vec2>&) override {}
};

class Homing : public LinkedStage {
protected:
  void SetUp() override {
    // The base goes first because it saves the link. Called after the change below, it would save
    // this test's own function and TearDown would put that back.
    LinkedStage::SetUp();
    SceneObject* holder = scene.world().createObject("Stage");
    // Only the pools are used here, so the stage control stays on an inactive object.
    holder->setActive(false);
    stage_ = holder->addComponent<StageControl>();
    static StageControl* stage = nullptr;
    stage = stage_;
    StageLink::instance().nextHomingTarget = [] { return stage->pools.NextHomingTarget(); };
  }
  Collider* enemy(const std::string& name, Vec2 at) {
    SceneObject* o = scene.world().createObject(name);
    o->setLayer(Layers::index("Enemy"));
    o->transform().setPosition(at);
    o->addComponent<TestShooter>();
    auto* box = o->addComponent<BoxCollider>();
    return box;
  }
  LifeTimeControl* missile() {
    // The target is picked on activation, so locktarget is set while the object is inactive. Speed
    // 0 keeps the missile at the origin.
    LifeTimeControl* m = mover({0, 0}, 3.0f, 0.0f, MovingDirection::Vertical, 1);
    m->object().setActive(false);
    m->locktarget = true;
    m->object().setActive(true);
    return m;
  }
  StageControl* stage_ = nullptr;
};

TEST_F(Homing, SuccessiveMissilesTakeSuccessiveEnemiesAndTheCursorWraps) {
  Collider* enemies[] = {enemy("E1", {5, 5}), enemy("E2", {-5, 5}), enemy("E3", {0, 8})};
  for (Collider* e : enemies) stage_->pools.edetectlist.push_back(e);
  // Targets go by list order, not by nearness. Five picks over three enemies use indices 0, 1, 2,
  // 0, 1, which leaves the cursor at 2.
  const Collider* expected[] = {enemies[0], enemies[1], enemies[2], enemies[0], enemies[1]};
  for (const Collider* want : expected) EXPECT_EQ(missile()->target.get(), want);
  EXPECT_EQ(stage_->pools.confirmtarget, 2);
}

TEST_F(Homing, NoScanListLeavesTheTargetUnset) {
  EXPECT_EQ(missile()->target.get(), nullptr);
}

TEST_F(Homing, TurnsTowardsALivingTargetAtItsRateAndKeepsHeadingOnceItDies) {
  Collider* e = enemy("E1", {10, 0});
  stage_->pools.edetectlist.push_back(e);
  LifeTimeControl* m = mover({0, 0}, 5.0f, 1.0f, MovingDirection::Vertical, 1);
  m->object().setActive(false);
  m->locktarget = true;
  m->rotatespeed = 90.0f;
  m->object().setActive(true);
  ASSERT_EQ(m->target.get(), e);
  scene.step(10);
  // Up axis wants to point at +x, a turn of -90 degrees; 90 deg/s for 0.2 s is 18.
  EXPECT_NEAR(m->transform().rotation(), -18.0f, 0.01f);
  scene.seconds(1.0);
  // A 90 degree turn at 90 degrees a second takes 1 s, and 1.2 s have passed. The missile also
  // climbs a little while turning, so the enemy ends up slightly below +x, hence the tolerance.
  EXPECT_NEAR(m->transform().up().x, 1.0f, 0.05f) << "arrives and holds";
  e->object().getComponent<TestShooter>()->dead = true;
  const float heading = m->transform().rotation();
  // Turned 30 degrees off, a missile still steering would swing back by about 18 degrees in these
  // ten steps.
  m->transform().setRotation(heading + 30.0f);
  scene.step(10);
  EXPECT_FLOAT_EQ(m->transform().rotation(), heading + 30.0f) << "a dead target steers nothing";
}

} // namespace
} // namespace duskrun::test
