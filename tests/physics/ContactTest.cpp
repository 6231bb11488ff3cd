#include "PhysicsTestSupport.h"

#include "engine/physics/Physics.h"

#include <functional>

namespace duskrun::test {
namespace {

// Ground: a static box whose top is at y = -0.5. Crate: a 1x1 dynamic box dropped
// from just above it.
class ContactTest : public PhysicsTest {
protected:
  void SetUp() override { ground = box("Ground", {0, -1}, {20, 1}, "Ground"); }
  void land() {
    crate = body("Crate", {0, 0.5f}, {1, 1});
    step(30);
    ASSERT_EQ(count("Crate enter Ground"), 1u);
    ASSERT_EQ(physics_->touchingPairCount(), 1);
  }
  Collider* crateCollider() const { return crate->object().getComponent<Collider>(); }
  BoxCollider* ground = nullptr;
  RigidBody* crate = nullptr;
};

TEST_F(ContactTest, LandingEntersBothSidesOnceWithNormalsFacingEachReceiver) {
  land();
  EXPECT_EQ(count("Ground enter Crate"), 1u);
  EXPECT_EQ(count("Crate exit Ground") + count("Ground exit Crate"), 0u);

  const auto& crateSide = crate->object().getComponent<ContactJournal>()->contacts;
  ASSERT_EQ(crateSide.size(), 1u);
  EXPECT_EQ(crateSide[0].collider, ground);
  EXPECT_EQ(crateSide[0].object, &ground->object());
  EXPECT_EQ(crateSide[0].rigidBody, nullptr);
  EXPECT_EQ(crateSide[0].ownCollider, crateCollider());
  EXPECT_NEAR(crateSide[0].normal.x, 0.0f, 1e-4f);
  EXPECT_NEAR(crateSide[0].normal.y, 1.0f, 1e-4f);
  EXPECT_GT(crateSide[0].pointCount, 0);
  // It was falling onto still ground.
  EXPECT_LT(crateSide[0].relativeVelocity.y, 0.0f);

  const auto& groundSide = ground->object().getComponent<ContactJournal>()->contacts;
  ASSERT_EQ(groundSide.size(), 1u);
  EXPECT_EQ(groundSide[0].rigidBody, crate);
  EXPECT_NEAR(groundSide[0].normal.y, -1.0f, 1e-4f);
  EXPECT_GT(groundSide[0].relativeVelocity.y, 0.0f);

  // Lifted off by code: both sides hear the exit after the next step, then it lands again.
  crate->transform().setPosition({0, 3});
  step();
  EXPECT_EQ(count("Crate exit Ground"), 1u);
  EXPECT_EQ(count("Ground exit Crate"), 1u);
  step(60);
  EXPECT_EQ(count("Crate enter Ground"), 2u);
  EXPECT_EQ(count("Crate exit Ground"), 1u);
}

// A hitbox that appears on a fighter standing still must still hear it.
TEST_F(ContactTest, ATriggerAppearingOnABodyAtRestIsEntered) {
  land();
  step(150);
  ASSERT_FALSE(crate->isAwake()) << "the crate has gone to sleep";
  struct Case {
    const char* name;
    bool kinematic;
  };
  for (const Case& c : {Case{"StaticZone", false}, Case{"MovingZone", true}}) {
    SceneObject* zone = object(c.name, {0.0f, 0.0f});
    if (c.kinematic) zone->addComponent<RigidBody>()->setBodyType(BodyType::Kinematic);
    auto* trigger = zone->addComponent<BoxCollider>();
    trigger->setSize({2.0f, 2.0f});
    trigger->setTrigger(true);
    zone->addComponent<ContactJournal>(&journal_);
    step(2);
    EXPECT_EQ(count(std::string(c.name) + " trigger-enter Crate"), 1u) << c.name;
  }
}

// A trigger put by code straight onto a body that went to sleep (a coin arriving on a
// hero standing still) is entered, whichever kind of body it is on.
TEST_F(ContactTest, ATriggerMovedOntoABodyAtRestIsEntered) {
  land();
  struct Case {
    const char* name;
    bool kinematic;
  };
  for (const Case& c : {Case{"StaticPickup", false}, Case{"MovingPickup", true}}) {
    SceneObject* pickup = object(c.name, {6.0f, 0.0f});
    if (c.kinematic) pickup->addComponent<RigidBody>()->setBodyType(BodyType::Kinematic);
    auto* trigger = pickup->addComponent<BoxCollider>();
    trigger->setSize({0.5f, 0.5f});
    trigger->setTrigger(true);
    pickup->addComponent<ContactJournal>(&journal_);
    step(150);
    ASSERT_FALSE(crate->isAwake()) << "the crate has gone to sleep";
    // In one move, from far off: no pair exists yet to wake the crate by.
    pickup->transform().setPosition({0.0f, 0.0f});
    step(3);
    EXPECT_EQ(count(std::string(c.name) + " trigger-enter Crate"), 1u) << c.name;
  }
}

TEST_F(ContactTest, TriggerIsCrossedWithOneEnterAndOneExitAndNoPush) {
  BoxCollider* zone = box("Zone", {0, 4}, {2, 2});
  zone->setTrigger(true);
  crate = body("Crate", {0, 8}, {1, 1});
  crate->transform().setPosition({0, 8});
  crate->setGravityScale(0.0f);
  crate->setVelocity({0, -5});
  step(60); // through the zone and a unit past it
  EXPECT_EQ(count("Crate trigger-enter Zone"), 1u);
  EXPECT_EQ(count("Zone trigger-enter Crate"), 1u);
  EXPECT_EQ(count("Crate trigger-exit Zone"), 1u);
  EXPECT_EQ(count("Zone trigger-exit Crate"), 1u);
  EXPECT_EQ(count("Crate enter Zone"), 0u);
  EXPECT_NEAR(crate->velocity().y, -5.0f, 1e-4f);
  // The enter came before the exit on the crate's side.
  auto at = [&](const std::string& line) {
    return std::find(journal_.begin(), journal_.end(), line) - journal_.begin();
  };
  EXPECT_LT(at("Crate trigger-enter Zone"), at("Crate trigger-exit Zone"));
}

struct OwedExit {
  const char* name;
  std::function<void(PhysicsScene&, RigidBody&)> switchOff;
  std::function<void(PhysicsScene&, RigidBody&)> switchOn; // null: gone for good
};

TEST_F(ContactTest, SwitchingTheCrateOffDeliversTheExitsItOwesAtOnce) {
  const OwedExit cases[] = {
      {"collider disabled",
       [](PhysicsScene&, RigidBody& rb) { rb.object().getComponent<Collider>()->setEnabled(false); },
       [](PhysicsScene&, RigidBody& rb) { rb.object().getComponent<Collider>()->setEnabled(true); }},
      {"object deactivated", [](PhysicsScene&, RigidBody& rb) { rb.object().setActive(false); },
       [](PhysicsScene&, RigidBody& rb) { rb.object().setActive(true); }},
      {"parent deactivated",
       [](PhysicsScene& s, RigidBody& rb) {
         SceneObject* holder = s.object("Holder", {0, 0});
         rb.object().setParent(holder);
         holder->setActive(false);
       },
       [](PhysicsScene&, RigidBody& rb) { rb.object().parent()->setActive(true); }},
      {"body not simulated", [](PhysicsScene&, RigidBody& rb) { rb.setSimulated(false); },
       [](PhysicsScene&, RigidBody& rb) { rb.setSimulated(true); }},
      {"collider turned into a trigger",
       [](PhysicsScene&, RigidBody& rb) { rb.object().getComponent<Collider>()->setTrigger(true); }, nullptr},
      // Destruction waits for the end of the frame; the exits come with it.
      {"object destroyed", [](PhysicsScene& s, RigidBody& rb) { s.engine_.world().destroy(&rb.object()); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    journal_.clear();
    land();
    c.switchOff(*this, *crate);
    const bool destroyed = std::string(c.name) == "object destroyed";
    if (destroyed) engine_.runFrame(0.0);
    EXPECT_EQ(count("Crate exit Ground"), 1u);
    EXPECT_EQ(count("Ground exit Crate"), 1u);
    EXPECT_EQ(physics_->touchingPairCount(), 0);
    step(5);
    EXPECT_EQ(count("Crate exit Ground"), 1u) << "an exit was delivered twice";
    if (c.switchOn) {
      c.switchOn(*this, *crate);
      step(30);
      EXPECT_EQ(count("Crate enter Ground"), 2u);
      EXPECT_EQ(physics_->touchingPairCount(), 1);
    }
    if (!destroyed) engine_.world().destroy(&crate->object());
    engine_.runFrame(0.0);
    ASSERT_EQ(physics_->touchingPairCount(), 0);
  }
}

TEST_F(ContactTest, GrowingTheGroundKeepsTheCrateTouchingWithoutExitAndEnter) {
  land();
  ground->setSize({30, 1});
  step(5);
  ground->setOffset({0.2f, 0});
  step(5);
  EXPECT_EQ(count("Crate exit Ground"), 0u);
  EXPECT_EQ(count("Crate enter Ground"), 1u);
  EXPECT_EQ(physics_->touchingPairCount(), 1);
}

TEST_F(ContactTest, IgnoredPairFallsThroughAndTouchesAgainOnceRestored) {
  land();
  Collider* c = crateCollider();
  Physics::ignoreCollision(*c, *ground);
  EXPECT_TRUE(Physics::isIgnoringCollision(*ground, *c));
  step();
  EXPECT_EQ(count("Crate exit Ground"), 1u);
  EXPECT_EQ(count("Ground exit Crate"), 1u);
  step(30);
  EXPECT_LT(crate->position().y, -1.0f) << "the crate should have sunk into the ground";
  // Kept while switched off and on again.
  c->setEnabled(false);
  c->setEnabled(true);
  EXPECT_TRUE(Physics::isIgnoringCollision(*c, *ground));
  step();
  EXPECT_EQ(count("Crate enter Ground"), 1u);

  Physics::ignoreCollision(*ground, *c, false);
  EXPECT_FALSE(Physics::isIgnoringCollision(*c, *ground));
  crate->transform().setPosition({0, 1});
  crate->setVelocity({0, 0});
  step(40);
  EXPECT_EQ(count("Crate enter Ground"), 2u);
  EXPECT_NEAR(crate->position().y, 0.0f, 0.02f);
}

TEST_F(ContactTest, LayerMatrixDecidesWhoMeetsWhom) {
  // Player and Enemy do not collide (content/physics/layers.json): the hero drops
  // through an enemy standing in its way and lands on the ground.
  box("Enemy", {0, 1.5f}, {1, 1}, "Enemy");
  RigidBody* hero = body("Hero", {0, 3}, {1, 1}, "Player");
  step(60);
  EXPECT_EQ(count("Hero enter Enemy"), 0u);
  EXPECT_EQ(count("Hero enter Ground"), 1u);

  // Switched at run time, the same pair meets.
  Physics::setLayersCollide(Layers::index("Player"), Layers::index("Enemy"), true);
  hero->transform().setPosition({0, 3});
  step(60);
  EXPECT_EQ(count("Hero enter Enemy"), 1u);
  Physics::setLayersCollide(Layers::index("Player"), Layers::index("Enemy"), false);

  // A collider's layer is its object's: moved to a layer that meets Enemy, the hero
  // stands on the enemy again.
  hero->transform().setPosition({0, 3});
  step(60);
  EXPECT_LT(hero->position().y, 1.0f);
  hero->object().setLayer(Layers::index("Default"));
  hero->transform().setPosition({0, 3});
  step(60);
  EXPECT_EQ(count("Hero enter Enemy"), 2u);
  EXPECT_NEAR(hero->position().y, 2.5f, 0.02f);
}

// A hitbox that switches itself off on its first touch, as pooled hitboxes do.
class OneShot : public Component {
public:
  void onTriggerEnter(Collider&) override { getComponent<Collider>()->setEnabled(false); }
};

TEST_F(ContactTest, EveryEnterIsMatchedByOneExitEvenWhenAHandlerSwitchesThePairOff) {
  land();
  for (int i = 0; i < 4; ++i) {
    // Created before and after the crate, so the hitbox is both the first and the
    // second side of a pair.
    BoxCollider* hit = box("Hit" + std::to_string(i), {0, 0.5f}, {2, 2});
    hit->setTrigger(true);
    hit->object().addComponent<OneShot>();
    step();
    EXPECT_FALSE(hit->enabled());
  }
  for (int i = 0; i < 4; ++i) {
    const std::string name = "Hit" + std::to_string(i);
    EXPECT_EQ(count(name + " trigger-enter Crate"), count(name + " trigger-exit Crate")) << name;
    EXPECT_EQ(count("Crate trigger-enter " + name), count("Crate trigger-exit " + name)) << name;
    EXPECT_EQ(count(name + " trigger-enter Crate"), 1u) << name;
  }
  EXPECT_EQ(physics_->touchingPairCount(), 1); // only the ground
}

} // namespace
} // namespace duskrun::test
