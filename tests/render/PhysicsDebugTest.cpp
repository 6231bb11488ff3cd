// --physics-debug: collider outlines reach the draw list, over the world, culled like it.
#ifdef DUSKRUN_RENDER_TEST_PHYSICS
#include "tests/render/RenderTestSupport.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"

#include <gtest/gtest.h>

namespace duskrun::test {
namespace {

// The collider box is set to 2 by 1 units, so the outline can be checked by measuring it rather
// than by naming its points.
TEST(PhysicsDebugView, ColliderOutlinesAreDrawnOverTheWorld) {
  SystemConfig config;
  config.options["physics-debug"] = "1";
  RenderRig rig(config);
  PhysicsSystem physics(config);
  rig.engine.addSystem(&physics, 100);
  rig.camera({0.0f, 0.0f}, 5.0f);
  SpriteRenderer* ground = rig.sprite("tiles/ground/top", {-1.0f, -0.5f}, "Ground");
  auto* box = ground->object().addComponent<BoxCollider>();
  box->setSize({2.0f, 1.0f});
  rig.frames(2);
  const DrawList& list = DrawList::current();
  ASSERT_FALSE(list.polylines().empty());
  const PolylineItem& outline = list.polylines().front();
  EXPECT_TRUE(outline.closed);
  EXPECT_GE(outline.pointCount, 4u);
  // Seeding with the outline's own first point means nothing but outline points can widen the box.
  // firstPoint is an offset into a point array that belongs to the whole list.
  Bounds b = Bounds::around(list.points()[outline.firstPoint]);
  for (std::uint32_t i = 0; i < outline.pointCount; ++i) b.include(list.points()[outline.firstPoint + i]);
  EXPECT_NEAR(b.size().x, 2.0f, 0.05f);
  EXPECT_NEAR(b.size().y, 1.0f, 0.05f);
  const auto order = list.sorted(DrawSpace::World);
  EXPECT_EQ(order.back().kind, DrawKind::Polyline) << "outlines go over every sprite";
  // physics is declared after rig and so is destroyed before it; the engine has to let go of it
  // while it still exists.
  rig.engine.removeSystem(&physics);
}

TEST(PhysicsDebugView, OffUnlessAskedFor) {
  RenderRig rig;
  PhysicsSystem physics;
  rig.engine.addSystem(&physics, 100);
  rig.camera({0.0f, 0.0f}, 5.0f);
  // A collider is present, so an empty list shows that the option is off, not that there was
  // nothing to outline.
  rig.engine.world().createObject("Box")->addComponent<BoxCollider>();
  rig.frames(2);
  EXPECT_TRUE(DrawList::current().polylines().empty());
  rig.engine.removeSystem(&physics);
}

} // namespace
} // namespace duskrun::test
#endif
