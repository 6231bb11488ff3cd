/*
 * Checks that scene objects and the simulation keep up with each other: code moves, parents,
 * mirrors or deactivates an object, and the following steps, queries and counts must agree with
 * it. The fixture's helpers build the scenes and step() advances them, by 0.02 s a step as the
 * expected distances show. Between steps a query can lag behind a transform until the next step or
 * Physics::syncTransforms(). The last test sets up its own engine, because its objects must exist
 * before the physics system does.
 */
#include "PhysicsTestSupport.h"

#include "engine/physics/Physics.h"

namespace duskrun::test {
namespace {

class SyncTest : public PhysicsTest {};

TEST_F(SyncTest, TransformMovedByCodeTeleportsItsBodyKeepingItsVelocity) {
  RigidBody* rb = body("Mover", {0, 0}, {1, 1});
  rb->setGravityScale(0.0f);
  rb->setVelocity({1, 0});
  step();
  rb->transform().setPosition({5, 5});
  // Queries still see the last step's place until the next step (or an explicit sync).
  EXPECT_EQ(Physics::overlapPoint({5, 5}), nullptr);
  Physics::syncTransforms();
  EXPECT_NE(Physics::overlapPoint({5, 5}), nullptr);
  step();
  // One step at 1 unit/s carries the body on from its new place: 5 + 1 * 0.02 = 5.02. Had the jump
  // been taken for motion, the velocity checked below would not still be 1.
  EXPECT_NEAR(rb->position().x, 5.02f, 1e-4f);
  EXPECT_NEAR(rb->position().y, 5.0f, 1e-4f);
  EXPECT_NEAR(rb->transform().position().x, 5.02f, 1e-4f);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
}

TEST_F(SyncTest, StaticColliderMovedByCodeIsMetAtItsNewPlace) {
  BoxCollider* shelf = box("Shelf", {0, -10}, {4, 1});
  RigidBody* crate = body("Crate", {10, 1}, {1, 1});
  step();
  shelf->transform().setPosition({10, 0});
  step(40);
  EXPECT_EQ(count("Crate enter Shelf"), 1u);
  // The shelf is 1 high and centred on y 0, so its top is at 0.5; the crate's half height of 0.5
  // puts its centre at 1.
  EXPECT_NEAR(crate->position().y, 1.0f, 0.02f);
}

struct Ride {
  const char* name;
  Vec2 perStep; // how far code moves the platform every step
};

TEST_F(SyncTest, BodyParentedToAMovingPlatformKeepsItsPlaceOnIt) {
  const Ride rides[] = {
      {"sideways", {0.05f, 0.0f}},
      {"down, faster than a fall would start", {0.0f, -0.04f}},
      {"up", {0.0f, 0.04f}},
      {"diagonal", {-0.03f, 0.03f}},
  };
  // Two kinds of platform times four rides make eight rounds, each with a fresh platform and hero.
  for (bool withBody : {false, true})
    for (const auto& r : rides) {
      SCOPED_TRACE(std::string(r.name) + (withBody ? ", kinematic platform" : ", bare collider"));
      BoxCollider* platform = box("Platform", {0, 0}, {4, 0.5f}, "Platform");
      if (withBody) platform->object().addComponent<RigidBody>()->setBodyType(BodyType::Kinematic);
      RigidBody* hero = body("Hero", {0, 1.0f}, {1, 1}, "Player", &platform->object());
      step(40); // settle onto it
      const Vec2 before = hero->transform().localPosition();
      // Half the platform's height plus half the hero's, 0.25 + 0.5 = 0.75. The hero starts at
      // 1.0, so it has first to fall onto the platform.
      EXPECT_NEAR(before.y, 0.75f, 0.02f);
      for (int i = 0; i < 100; ++i) {
        // The platform moves before the step, so the hero has to be carried along within that same
        // step. A slip of 0.001 a step would add up to 0.1 over the 100 steps, ten times the
        // tolerance below.
        platform->transform().translate(r.perStep);
        step();
      }
      const Vec2 after = hero->transform().localPosition();
      EXPECT_NEAR(after.x, before.x, 0.01f);
      EXPECT_NEAR(after.y, before.y, 0.01f);
      // The platform is neither turned nor scaled, so the body's world x is simply the platform's
      // x plus the hero's local x.
      EXPECT_NEAR(hero->position().x, platform->transform().position().x + after.x, 1e-3f);
      // The next round builds its platform at the same spot, so this one has to go first. The
      // frame has zero length so that no simulated time passes.
      engine_.world().destroy(&platform->object());
      engine_.runFrame(0.0);
    }
}

TEST_F(SyncTest, ChildCollidersMoveWithTheirBodyAndFollowAReparent) {
  RigidBody* rb = body("Fighter", {0, 5}, {1, 1});
  rb->setGravityScale(0.0f);
  rb->setVelocity({2, 0});
  SceneObject* reach = object("Reach", {2, 0}, "Default", &rb->object());
  auto* sensor = reach->addComponent<BoxCollider>();
  sensor->setTrigger(true);
  step(50);
  EXPECT_EQ(sensor->attachedRigidBody(), rb);
  // In 50 steps at 2 units/s the body goes from x 0 to 2, and the child's local offset of 2 puts
  // the sensor at (4, 5).
  EXPECT_EQ(Physics::overlapPoint({4, 5}, Physics::kAllLayers), sensor);
  EXPECT_NEAR(reach->transform().position().x, 4.0f, 1e-3f);

  // A loose hitbox handed to the fighter starts riding its body.
  SceneObject* loose = object("Loose", {-20, 0});
  auto* hitbox = loose->addComponent<BoxCollider>();
  hitbox->setTrigger(true);
  step();
  EXPECT_EQ(hitbox->attachedRigidBody(), nullptr);
  loose->setParent(&rb->object(), false);
  loose->transform().setLocalPosition({0, 2});
  step(25);
  EXPECT_EQ(hitbox->attachedRigidBody(), rb);
  EXPECT_NE(Physics::overlapPoint(rb->position() + Vec2{0, 2}, Physics::kAllLayers), nullptr);
  // And back to static when let go.
  loose->setParent(nullptr);
  step();
  EXPECT_EQ(hitbox->attachedRigidBody(), nullptr);
}

TEST_F(SyncTest, MirroringAnObjectFlipsItsCollidersWithoutLosingContacts) {
  box("Ground", {0, -1}, {20, 1}, "Ground");
  RigidBody* hero = body("Hero", {0, 0}, {1, 1}, "Player");
  hero->setFixedRotation(true);
  SceneObject* front = object("Front", {1.5f, 0.5f}, "PlayerHitBox", &hero->object());
  auto* reach = front->addComponent<BoxCollider>();
  reach->setTrigger(true);
  reach->setOffset({0.5f, 0});
  step(20);
  ASSERT_EQ(count("Hero enter Ground"), 1u);
  // The box's centre is the child's x plus its own offset, 1.5 + 0.5 = 2. Mirroring the parent
  // must flip both parts, which gives -2.
  EXPECT_EQ(Physics::overlapPoint({2.0f, 0.5f}, Layers::mask({"PlayerHitBox"})), reach);

  // Facing left: the reach is now on the other side, the hero still stands.
  hero->transform().setLocalScale({-1, 1});
  step();
  EXPECT_EQ(Physics::overlapPoint({2.0f, 0.5f}, Layers::mask({"PlayerHitBox"})), nullptr);
  EXPECT_EQ(Physics::overlapPoint({-2.0f, 0.5f}, Layers::mask({"PlayerHitBox"})), reach);
  step(10);
  EXPECT_EQ(count("Hero exit Ground"), 0u);
  EXPECT_NEAR(hero->position().y, 0.0f, 0.02f);
  // The body keeps the template's mass through the rebuild.
  hero->setGravityScale(0.0f);
  hero->setVelocity({0, 0});
  hero->addForce({0, 3}, ForceMode::Impulse);
  // An impulse of 3 on a mass of 1 gives 3 units/s. Gravity is off and the velocity was zeroed, so
  // nothing else contributes.
  EXPECT_NEAR(hero->velocity().y, 3.0f, 1e-5f);
}

TEST_F(SyncTest, ActivationAddsAndRemovesBodiesAndKeepsTheirMotion) {
  box("Ground", {0, -1}, {20, 1}, "Ground");
  RigidBody* rb = body("Runner", {0, 5}, {1, 1});
  rb->setGravityScale(0.0f);
  rb->setVelocity({3, 0});
  step();
  EXPECT_EQ(physics_->bodyCount(), 1);
  EXPECT_EQ(physics_->colliderCount(), 2);

  rb->object().setActive(false);
  // The counts change at once, with no step in between; the one collider left is the ground's.
  EXPECT_EQ(physics_->bodyCount(), 0);
  EXPECT_EQ(physics_->colliderCount(), 1);
  const float x = rb->transform().position().x;
  step(10);
  EXPECT_EQ(rb->transform().position().x, x);
  EXPECT_EQ(Physics::overlapPoint({x, 5}), nullptr);

  rb->object().setActive(true);
  EXPECT_EQ(physics_->bodyCount(), 1);
  EXPECT_NEAR(rb->velocity().x, 3.0f, 1e-5f);
  step(10);
  // Ten steps at 3 units/s cover 10 * 0.02 * 3 = 0.6, counted from where the runner was switched
  // off.
  EXPECT_NEAR(rb->position().x, x + 0.6f, 1e-3f);

  // A disabled body leaves its collider behind as a static one.
  rb->setEnabled(false);
  EXPECT_EQ(physics_->bodyCount(), 0);
  EXPECT_EQ(rb->object().getComponent<Collider>()->attachedRigidBody(), nullptr);
  EXPECT_NE(Physics::overlapPoint(rb->transform().position()), nullptr);

  engine_.world().destroy(&rb->object());
  engine_.runFrame(0.0);
  EXPECT_EQ(physics_->colliderCount(), 1);
}

TEST(SyncLateSystem, ObjectsActiveBeforeThePhysicsSystemJoinIt) {
  GameContent content;
  Engine engine;
  SceneObject* o = engine.world().createObject("Early");
  o->transform().setPosition({3, 3});
  o->addComponent<RigidBody>();
  o->addComponent<CircleCollider>();
  PhysicsSystem physics(SystemConfig{}, PhysicsSettings::fromContent());
  engine.addSystem(&physics, PhysicsSystem::kPriority);
  EXPECT_EQ(physics.bodyCount(), 1);
  EXPECT_NE(Physics::overlapPoint({3, 3}), nullptr);
  engine.runFrame(0.02);
  EXPECT_LT(o->transform().position().y, 3.0f);
  // The engine was given a pointer to a local that is destroyed before it, so the system has to be
  // taken out first.
  engine.removeSystem(&physics);
}

} // namespace
} // namespace duskrun::test
