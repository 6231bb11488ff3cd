/*
 * Runs rigid bodies through short simulations and compares the outcome with motion worked out by
 * hand. Tests build bodies with the scene helpers, change them through setters, forces or
 * impulses, then advance the engine in fixed steps of 0.02 s, so step(50) is one second. Some
 * checks sit before the next step on purpose: an impulse must show in the velocity immediately, a
 * force must not.
 */
#include "PhysicsTestSupport.h"

#include "engine/physics/Physics.h"

namespace duskrun::test {
namespace {

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, GravityScaleSetsHowFastABodyFalls) {
  const float scales[] = {1.0f, 0.0f, 2.5f, -1.0f};
  float x = 0.0f;
  std::vector<RigidBody*> bodies;
  for (float s : scales) {
    // The bodies start 3 units apart and are 1 wide, so they don't touch and each fall depends on
    // its own scale.
    RigidBody* rb = body("Faller", {x += 3.0f, 0}, {1, 1});
    rb->setGravityScale(s);
    bodies.push_back(rb);
  }
  step(50);
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(scales[i]);
    // One second of fall gives -9.81 times the scale: -24.525 for 2.5, nothing for 0, and 9.81
    // upwards for -1.
    EXPECT_NEAR(bodies[i]->velocity().y, -9.81f * scales[i], 1e-3f);
    EXPECT_NEAR(bodies[i]->transform().position().y, bodies[i]->position().y, 1e-6f);
  }
}

TEST_F(BodyTest, ImpulseChangesVelocityAtOnceAndForceOverAStep) {
  // Mass comes from the template, not from the box's area.
  RigidBody* rb = body("Heavy", {0, 0}, {2, 2});
  // Without gravity, vertical velocity can come only from the force added below.
  rb->setGravityScale(0.0f);
  rb->setMass(4.0f);
  step();
  rb->addForce({8, 0}, ForceMode::Impulse);
  // 8 / 4 = 2, read before a step has run since the impulse.
  EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-5f);
  rb->addForce({0, 20});
  EXPECT_NEAR(rb->velocity().y, 0.0f, 1e-6f);
  step();
  EXPECT_NEAR(rb->velocity().y, 20.0f / 4.0f * 0.02f, 1e-5f);
  EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-5f);
  // A force lasts one step only.
  step();
  EXPECT_NEAR(rb->velocity().y, 0.1f, 1e-5f);

  rb->setMass(-1.0f); // refused with a log line
  EXPECT_EQ(rb->mass(), 4.0f);
}

TEST_F(BodyTest, FixedRotationStopsSpinning) {
  RigidBody* free = body("Free", {0, 0}, {1, 1});
  RigidBody* fixed = body("Fixed", {5, 0}, {1, 1});
  fixed->setFixedRotation(true);
  for (RigidBody* rb : {free, fixed}) {
    rb->setGravityScale(0.0f);
    rb->addTorque(1.0f, ForceMode::Impulse);
    // Pushing up at 0.5 right of the centre gives a torque of 0.5 with the same sign as the one
    // above, so the two add up instead of cancelling.
    rb->addForceAtPosition({0, 1}, rb->position() + Vec2{0.5f, 0}, ForceMode::Impulse);
  }
  step(10);
  EXPECT_GT(free->angularVelocity(), 10.0f);
  EXPECT_GT(free->transform().rotation(), 1.0f);
  EXPECT_EQ(fixed->angularVelocity(), 0.0f);
  EXPECT_EQ(fixed->transform().rotation(), 0.0f);
  // Fixing rotation keeps the mass the template gave.
  fixed->addForce({1, 0}, ForceMode::Impulse);
  EXPECT_NEAR(fixed->velocity().x, 1.0f, 1e-5f);
}

TEST_F(BodyTest, BodyTypesDecideWhoMovesWhom) {
  box("Ground", {0, -1}, {40, 1}, "Ground");
  RigidBody* pusher = body("Pusher", {0, 0}, {1, 1});
  pusher->setBodyType(BodyType::Kinematic);
  pusher->setVelocity({2, 0});
  RigidBody* crate = body("Crate", {2, 0}, {1, 1});
  RigidBody* pillar = body("Pillar", {-3, 3}, {1, 1});
  pillar->setBodyType(BodyType::Static);
  step(50);
  // Kinematic: no gravity, follows its velocity, shoves the dynamic crate along.
  EXPECT_NEAR(pusher->position().y, 0.0f, 1e-5f);
  EXPECT_NEAR(pusher->position().x, 2.0f, 1e-3f);
  // The pusher's right side ends at x = 2.5, which puts the centre of a crate 1 wide near 3; 2.9
  // leaves room for a slight overlap.
  EXPECT_GT(crate->position().x, 2.9f);
  EXPECT_EQ(count("Crate enter Pusher"), 1u);
  // Static: never moves.
  EXPECT_EQ(pillar->position().y, 3.0f);
  // Switching a body to dynamic lets it fall, with its template mass.
  pillar->setBodyType(BodyType::Dynamic);
  pillar->addForce({1, 0}, ForceMode::Impulse);
  EXPECT_NEAR(pillar->velocity().x, 1.0f, 1e-5f);
  step(10);
  EXPECT_LT(pillar->position().y, 3.0f);
}

TEST_F(BodyTest, UnsimulatedBodyStandsStillAndIsInvisibleToQueries) {
  RigidBody* rb = body("Ghost", {0, 0}, {1, 1});
  rb->setSimulated(false);
  step(20);
  EXPECT_EQ(rb->transform().position().y, 0.0f);
  EXPECT_EQ(Physics::overlapPoint({0, 0}), nullptr);
  rb->setSimulated(true);
  // Found again with no step since it was switched back on.
  EXPECT_NE(Physics::overlapPoint({0, 0}), nullptr);
  step(20);
  EXPECT_LT(rb->transform().position().y, -0.1f);
}

TEST_F(BodyTest, TemplateFieldsReachTheBody) {
  SceneObject* o = object("FromTemplate", {0, 0});
  auto* rb = o->addComponent<RigidBody>();
  o->addComponent<CircleCollider>();
  FieldContext context;
  std::vector<std::string> errors;
  context.errors = &errors;
  TypeRegistry::instance().readFields(
      *rb,
      Json{
          {"bodyType", "Kinematic"}, {"mass", 3}, {"gravityScale", 0.5}, {"fixedRotation", true}, {"velocity", {1, 2}}},
      context);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
  EXPECT_EQ(rb->bodyType(), BodyType::Kinematic);
  EXPECT_EQ(rb->mass(), 3.0f);
  EXPECT_EQ(rb->gravityScale(), 0.5f);
  EXPECT_TRUE(rb->fixedRotation());
  step(50);
  // One second at velocity (1, 2). A kinematic body ignores gravity, which at half scale would
  // have pulled y down by about 2.45.
  EXPECT_NEAR(rb->position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(rb->position().y, 2.0f, 1e-4f);
}

} // namespace
} // namespace duskrun::test
