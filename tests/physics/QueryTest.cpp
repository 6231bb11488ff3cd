/*
 * Checks overlap and ray queries against a small scene of four colliders whose outlines are known
 * exactly. The fixture builds the scene before each test; a table then probes it with circles,
 * boxes and rays, while the other tests look at hit details, result order, and changes to
 * colliders that must show without a further step. The last test stands apart from the fixture and
 * queries an engine that has no physics system.
 */
#include "PhysicsTestSupport.h"

#include "engine/physics/Physics.h"

namespace duskrun::test {
namespace {

// Ground: a box whose top is at y = -0.5. Enemy: a circle of radius 0.5 at (5, 2).
// Zone: a 2x2 trigger at (-4, 2). Wall: a box at (10, 0), 1 wide and 4 tall.
class QueryTest : public PhysicsTest {
protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    ground = box("Ground", {0, -1}, {10, 1}, "Ground");
    // Made by hand because the box helper only makes boxes. The collider keeps its default size,
    // and the table's cases at (5, 3) depend on that radius being 0.5.
    SceneObject* e = object("Enemy", {5, 2}, "Enemy");
    enemy = e->addComponent<CircleCollider>();
    zone = box("Zone", {-4, 2}, {2, 2}, "Trigger");
    zone->setTrigger(true);
    wall = box("Wall", {10, 0}, {1, 4}, "WallSlide");
    step();
  }
  // Held as the base type so that they compare directly with what queries return. The creation
  // order in SetUp matters too, as one test expects results in that order.
  Collider* ground = nullptr;
  Collider* enemy = nullptr;
  Collider* zone = nullptr;
  Collider* wall = nullptr;
};

enum class Shape { Circle, Box, Ray };

struct QueryCase {
  const char* name;
  Shape shape;
  Vec2 at;
  float radius; // circle radius; ray length
  Vec2 size;    // box size; ray direction
  float angle;  // box degrees
  // Left empty, it stands for all layers; see how the mask is chosen in the loop.
  std::vector<std::string> layers;
  bool triggers;
  const char* expected; // object name, or "" for a miss
};

// Many rows sit just either side of an edge. A circle at the origin is 0.5 above the ground, so
// 0.499 misses and 0.501 hits. The box at x = 8.9 ends at 9.4, short of the wall's side at 9.5,
// but turned by 45 degrees its corner reaches about 9.607. A ray from y = 5 needs 5.5 to meet the
// ground, so 5.4 is too short. Changing the scene in SetUp shifts these margins.
TEST_F(QueryTest, CasesFindTheRightColliderOrNothing) {
  const QueryCase cases[] = {
      {"circle reaching the ground", Shape::Circle, {0, 0}, 0.6f, {}, 0, {"Ground"}, true, "Ground"},
      {"circle short of the ground", Shape::Circle, {0, 0}, 0.4f, {}, 0, {"Ground"}, true, ""},
      // Box2D pads boxes with a 0.01 skin; the query must measure the true outline.
      {"circle just short of the rim", Shape::Circle, {0, 0}, 0.499f, {}, 0, {"Ground"}, true, ""},
      {"circle just past the rim", Shape::Circle, {0, 0}, 0.501f, {}, 0, {"Ground"}, true, "Ground"},
      {"circle against circle rim", Shape::Circle, {5, 3}, 0.499f, {}, 0, {"Enemy"}, true, ""},
      {"circle into circle", Shape::Circle, {5, 3}, 0.501f, {}, 0, {"Enemy"}, true, "Enemy"},
      {"mask without the layer", Shape::Circle, {5, 2}, 1.0f, {}, 0, {"Ground", "Player"}, true, ""},
      {"mask with the layer", Shape::Circle, {5, 2}, 1.0f, {}, 0, {"Ground", "Enemy"}, true, "Enemy"},
      {"trigger included", Shape::Circle, {-4, 2}, 0.5f, {}, 0, {"Trigger"}, true, "Zone"},
      {"trigger excluded", Shape::Circle, {-4, 2}, 0.5f, {}, 0, {"Trigger"}, false, ""},
      {"flat bar above the enemy", Shape::Box, {5, 3.3f}, 0, {4, 0.1f}, 0, {"Enemy"}, true, ""},
      {"bar turned upright through it", Shape::Box, {5, 3.3f}, 0, {4, 0.1f}, 90, {"Enemy"}, true, "Enemy"},
      {"box beside the wall", Shape::Box, {8.9f, 0}, 0, {1, 1}, 0, {"WallSlide"}, true, ""},
      {"box turned into the wall", Shape::Box, {8.9f, 0}, 0, {1, 1}, 45, {"WallSlide"}, true, "Wall"},
      {"ray down onto the ground", Shape::Ray, {0, 5}, 10, {0, -1}, 0, {"Ground"}, true, "Ground"},
      {"ray too short", Shape::Ray, {0, 5}, 5.4f, {0, -1}, 0, {"Ground"}, true, ""},
      {"ray masked out", Shape::Ray, {0, 5}, 10, {0, -1}, 0, {"Enemy"}, true, ""},
      {"ray through a trigger it ignores", Shape::Ray, {-4, 5}, 10, {0, -1}, 0, {"Trigger", "Ground"}, false, "Ground"},
      {"ray stopping at a trigger", Shape::Ray, {-4, 5}, 10, {0, -1}, 0, {"Trigger", "Ground"}, true, "Zone"},
      {"ray away from everything", Shape::Ray, {0, 5}, 10, {0, 1}, 0, {}, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LayerMask mask = c.layers.empty() ? Physics::kAllLayers : Layers::mask(c.layers);
    Collider* found = nullptr;
    switch (c.shape) {
    case Shape::Circle:
      found = Physics::overlapCircle(c.at, c.radius, mask, c.triggers);
      break;
    case Shape::Box:
      found = Physics::overlapBox(c.at, c.size, c.angle, mask, c.triggers);
      break;
    case Shape::Ray:
      found = Physics::raycast(c.at, c.size, c.radius, mask, c.triggers).collider;
      break;
    }
    // A miss becomes an empty string, so hits and misses share one comparison and a failure prints
    // the name of the wrong collider.
    EXPECT_EQ(found ? found->object().name() : std::string(), c.expected);
  }
}

TEST_F(QueryTest, RayReportsPointNormalAndDistance) {
  RaycastHit hit = Physics::raycast({1, 5}, {0, -2}, 10, Layers::mask({"Ground"}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, ground);
  EXPECT_EQ(hit.object, &ground->object());
  EXPECT_NEAR(hit.point.x, 1.0f, 1e-4f);
  EXPECT_NEAR(hit.point.y, -0.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, 0.0f, 1e-5f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
  // The direction has length 2, yet the distance is in world units: from y = 5 to -0.5 is 5.5, not
  // 2.75.
  EXPECT_NEAR(hit.distance, 5.5f, 1e-4f);

  // The nearer of two candidates wins, whatever their order of creation.
  hit = Physics::raycast({12, -1}, {-1, 0}, 20);
  ASSERT_TRUE(hit);
  // At y = -1 the ray crosses the ground as well, whose right end is at x = 5. The ground was
  // created first but is 7 away, against 1.5 for the wall.
  EXPECT_EQ(hit.collider, wall);
  EXPECT_NEAR(hit.point.x, 10.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, 1.0f, 1e-5f);

  // Starting inside counts as a hit at once, facing back along the ray.
  hit = Physics::raycast({0, -1}, {1, 0}, 3, Layers::mask({"Ground"}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, ground);
  EXPECT_EQ(hit.distance, 0.0f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
}

TEST_F(QueryTest, AllInsideACircleComeInCreationOrderEachOnce) {
  std::vector<Collider*> found;
  EXPECT_EQ(Physics::overlapCircleAll({0, 0}, 20, found), 4);
  // Creation order, not distance: the zone is nearer to the origin than the enemy but comes after
  // it.
  EXPECT_EQ(found, (std::vector<Collider*>{ground, enemy, zone, wall}));
  EXPECT_EQ(Physics::overlapCircleAll({0, 0}, 20, found, Physics::kAllLayers, false), 3);
  EXPECT_EQ(Physics::overlapCircleAll({0, 0}, 20, found, Layers::mask({"Enemy"})), 1);
  // The vector still held the previous three results, starting with the ground, so this shows that
  // a call replaces the contents instead of appending.
  EXPECT_EQ(found.front(), enemy);
  EXPECT_EQ(Physics::overlapCircleAll({0, 30}, 1, found), 0);
  EXPECT_TRUE(found.empty());
}

TEST_F(QueryTest, SwitchedOffCollidersAreNotFoundAndComeBack) {
  enemy->setEnabled(false);
  EXPECT_EQ(Physics::overlapCircle({5, 2}, 1), nullptr);
  enemy->setEnabled(true);
  EXPECT_EQ(Physics::overlapCircle({5, 2}, 1), enemy);
  enemy->object().setActive(false);
  EXPECT_EQ(Physics::overlapCircle({5, 2}, 1), nullptr);
}

TEST_F(QueryTest, ResizedBoxIsQueriedAtItsNewSizeAtOnce) {
  // The cast holds because SetUp makes the wall with the box helper.
  auto* b = static_cast<BoxCollider*>(wall);
  // At 4 tall the wall ends at y = 2; at 6 tall it ends at 3 and covers this point.
  EXPECT_EQ(Physics::overlapPoint({10, 2.5f}), nullptr);
  b->setSize({1, 6});
  EXPECT_EQ(Physics::overlapPoint({10, 2.5f}), wall);
  b->setOffset({3, 0});
  EXPECT_EQ(Physics::overlapPoint({10, 2.5f}), nullptr);
  // The offset moves the box, now spanning x = 12.5 to 13.5, while its object stays at x = 10.
  EXPECT_EQ(Physics::overlapPoint({13, 2.5f}), wall);
}

// A plain TEST, since the fixture would add a physics system. Adding a collider has to work
// without one too.
TEST(QueryWithoutPhysics, FindsNothingAndDoesNotCrash) {
  Engine engine;
  SceneObject* o = engine.world().createObject("Lonely");
  o->addComponent<BoxCollider>();
  EXPECT_EQ(Physics::overlapCircle({0, 0}, 5), nullptr);
  EXPECT_FALSE(Physics::raycast({0, 5}, {0, -1}, 10));
}

} // namespace
} // namespace duskrun::test
