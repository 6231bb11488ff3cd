/*
 * Checks the less regular collider shapes: edge chains as ground, concave polygons, capsules and
 * shapes that cannot be built. Most tests place shapes through the fixture, then either step
 * bodies over them or probe single points and rays whose answers follow from the geometry. The
 * last part builds a larger scene twice from the same seed and compares the final poses value by
 * value.
 */
#include "PhysicsTestSupport.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/EdgeChainCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PolygonCollider.h"

#include <cmath>

namespace duskrun::test {
namespace {

class TerrainTest : public PhysicsTest {
protected:
  // One ground piece from x to x + 1 at height 0, knowing its neighbours.
  EdgeChainCollider* piece(int i, bool ghosts) {
    SceneObject* o = object("Piece" + std::to_string(i), {static_cast<float>(i), 0}, "Ground");
    auto* chain = o->addComponent<EdgeChainCollider>();
    chain->setPoints({{0, 0}, {1, 0}});
    if (ghosts) {
      // Ghost points are in the piece's own coordinates: the left neighbour starts at -1 and the
      // right one ends at 2. With them a box crossing a seam meets one continuous line instead of
      // a separate edge end.
      chain->setPreviousGhost(Vec2{-1, 0});
      chain->setNextGhost(Vec2{2, 0});
    }
    chain->setFriction(0.0f);
    return chain;
  }
};

TEST_F(TerrainTest, BoxSlidesAlongFiftyGroundPiecesWithoutAJolt) {
  // The pieces cover x 0 to 50. The box starts at 1 and the loop stops it at 48, so it stays clear
  // of both outer ends, where the ghosts describe neighbours that do not exist.
  for (int i = 0; i < 50; ++i) piece(i, true);
  RigidBody* slider = body("Slider", {1.0f, 0.5f}, {1, 1}, "Player");
  slider->setFixedRotation(true);
  slider->object().getComponent<Collider>()->setFriction(0.0f);
  step(10);
  slider->setVelocity({10, 0});
  float lowest = 1e9f, highest = -1e9f, fastestUp = 0.0f;
  // At 10 units/s a step covers 0.2, so the 47 units take about 235 steps; the limit of 400 ends
  // the loop if the box gets stuck.
  for (int i = 0; i < 400 && slider->position().x < 48.0f; ++i) {
    step();
    lowest = std::min(lowest, slider->position().y);
    highest = std::max(highest, slider->position().y);
    // The size of the vertical speed is kept, so a sudden drop counts as much as a hop.
    fastestUp = std::max(fastestUp, std::fabs(slider->velocity().y));
  }
  EXPECT_GT(slider->position().x, 47.0f) << "the box caught on a seam";
  EXPECT_NEAR(slider->velocity().x, 10.0f, 1e-3f);
  EXPECT_LT(highest - lowest, 0.01f);
  EXPECT_LT(fastestUp, 0.05f);
}

TEST_F(TerrainTest, ChainsAreMetFromTheirOpenSideOnly) {
  for (int i = -2; i < 3; ++i) piece(i, false);
  const LayerMask ground = Layers::mask({"Ground"});
  // From above: hit, facing up.
  RaycastHit hit = Physics::raycast({0.5f, 3}, {0, -1}, 10, ground);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
  // From below the ground is not there.
  EXPECT_FALSE(Physics::raycast({0.5f, -3}, {0, 1}, 10, ground));
  // A body jumping up through it lands on top.
  RigidBody* jumper = body("Jumper", {0.5f, -2}, {0.5f, 0.5f});
  jumper->setVelocity({0, 12});
  step(150);
  // The jumper is 0.5 high, so resting on the ground at height 0 puts its centre at 0.25.
  EXPECT_NEAR(jumper->position().y, 0.25f, 0.02f);
  EXPECT_NEAR(jumper->velocity().y, 0.0f, 1e-3f);
}

TEST_F(TerrainTest, ConcavePolygonAndCapsuleHaveTheirTrueOutlines) {
  // An L: the notch at the top right is empty.
  SceneObject* l = object("Ell", {0, 0});
  auto* poly = l->addComponent<PolygonCollider>();
  poly->setPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
  EXPECT_EQ(Physics::overlapPoint({0.5f, 1.5f}), poly);
  EXPECT_EQ(Physics::overlapPoint({1.5f, 0.5f}), poly);
  // This point lies within the outline's bounding box, so a collider that filled in the notch
  // would be found here.
  EXPECT_EQ(Physics::overlapPoint({1.5f, 1.5f}), nullptr);

  SceneObject* c = object("Capsule", {10, 0});
  auto* capsule = c->addComponent<CapsuleCollider>();
  capsule->setSize({1, 2});
  // Size 1 by 2 means round ends of radius 0.5 centred at y 0.5 and -0.5. This point is 0.48 from
  // the upper centre, just inside; the corner point below is 0.45 away on both axes, about 0.64 in
  // all, so outside.
  EXPECT_EQ(Physics::overlapPoint({10, 0.98f}), capsule);
  EXPECT_EQ(Physics::overlapPoint({10.45f, 0}), capsule);
  // The corner of the box around it is outside the round end.
  EXPECT_EQ(Physics::overlapPoint({10.45f, 0.95f}), nullptr);
  capsule->setDirection(CapsuleDirection::Horizontal);
  capsule->setSize({2, 1});
  EXPECT_EQ(Physics::overlapPoint({10.98f, 0}), capsule);
  EXPECT_EQ(Physics::overlapPoint({10.95f, 0.45f}), nullptr);
}

TEST_F(TerrainTest, UnusableShapesAreReportedAndLeftOut) {
  SceneObject* o = object("Broken", {0, 0});
  auto* chain = o->addComponent<EdgeChainCollider>();
  chain->setPoints({{0, 0}, {0, 0}}); // no length once welded
  auto* poly = o->addComponent<PolygonCollider>();
  poly->setPoints({{0, 0}, {1, 1}, {2, 2}}); // no area
  auto* b = o->addComponent<BoxCollider>();
  b->setSize({-1, 1});
  step();
  EXPECT_EQ(Physics::overlapPoint({0.5f, 0.5f}), nullptr);
  // Mended at run time, it takes part again.
  b->setSize({1, 1});
  EXPECT_EQ(Physics::overlapPoint({0.2f, 0.2f}), b);
}

// The same scene run twice from scratch gives bit-identical poses.
std::vector<float> runScene() {
  PhysicsScene scene;
  // The generator is shared, so without a new seed the second run would carry on from where the
  // first left off.
  Random::shared().setSeed(1234);
  for (int i = 0; i < 20; ++i) {
    SceneObject* o = scene.object("Piece", {static_cast<float>(i * 2 - 20), 0}, "Ground");
    auto* chain = o->addComponent<EdgeChainCollider>();
    // Heights cycle through 0, 0.2 and 0.4, and a piece ends at the height where the next begins:
    // piece 1 goes from 0.2 to 0.4, piece 2 from 0.4 back to 0.
    chain->setPoints({{0, static_cast<float>(i % 3) * 0.2f}, {2, static_cast<float>((i + 1) % 3) * 0.2f}});
  }
  std::vector<RigidBody*> bodies;
  for (int i = 0; i < 40; ++i) {
    // Braces fix the order of evaluation, so x is drawn before y whatever the compiler.
    const Vec2 at{Random::shared().range(-15.0f, 15.0f), Random::shared().range(2.0f, 12.0f)};
    RigidBody* rb = scene.body("Body", at, {0.6f, 0.6f}, i % 2 ? "Enemy" : "Default");
    if (i % 3 == 0) {
      auto* c = rb->object().addComponent<CircleCollider>();
      c->setRadius(0.5f);
      c->setTrigger(true);
    }
    bodies.push_back(rb);
  }
  for (int s = 0; s < 1000; ++s) {
    // Steps 0, 100 and so on up to 900 each push one of the first ten bodies, so the scene is
    // stirred again after it has begun to settle.
    if (s % 100 == 0) bodies[s / 100]->addForce({3, 6}, ForceMode::Impulse);
    scene.step();
  }
  std::vector<float> out;
  for (RigidBody* rb : bodies) {
    out.push_back(rb->position().x);
    out.push_back(rb->position().y);
    out.push_back(rb->rotation());
  }
  out.push_back(static_cast<float>(scene.journal_.size()));
  return out;
}

TEST(Determinism, ThousandStepSceneRepeatsExactly) {
  const std::vector<float> first = runScene();
  const std::vector<float> second = runScene();
  ASSERT_EQ(first.size(), second.size());
  // Compared exactly, since a tolerance would hide the small differences this test looks for.
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "value " << i;
  EXPECT_GT(first.back(), 0.0f) << "the scene should have produced contacts";
}

} // namespace
} // namespace duskrun::test
