// Orthographic cameras: what they show and where it lands on the reference view.
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace duskrun::test {
namespace {

// Checks the camera's mapping between world units and the pixels of a 1280 by 720 view, first over
// the full screen and then with two cameras sharing it. World y grows upwards while screen y grows
// downwards from the top left corner. The second case also covers the order of the camera list and
// which camera counts as main.
TEST(Camera, EdgesAndScreenPositionsOfTheFullView) {
  RenderRig rig;
  Camera* camera = rig.camera({10.0f, 2.0f}, 4.5f);
  EXPECT_FLOAT_EQ(camera->aspect(), 16.0f / 9.0f);
  EXPECT_FLOAT_EQ(camera->top(), 6.5f);
  EXPECT_FLOAT_EQ(camera->bottom(), -2.5f);
  // The size 4.5 is half the height, so half the width is 4.5 * 16 / 9 = 8.
  EXPECT_FLOAT_EQ(camera->left(), 2.0f);
  EXPECT_FLOAT_EQ(camera->right(), 18.0f);
  struct Point {
    Vec2 world;
    Vec2 screen;
  };
  const Point points[] = {
      {{10.0f, 2.0f}, {640.0f, 360.0f}},
      {{2.0f, 6.5f}, {0.0f, 0.0f}},
      {{18.0f, -2.5f}, {1280.0f, 720.0f}},
      {{14.0f, 4.25f}, {960.0f, 180.0f}},
  };
  for (const Point& p : points) {
    const Vec2 screen = camera->worldToScreen(p.world);
    EXPECT_NEAR(screen.x, p.screen.x, 1e-3f);
    EXPECT_NEAR(screen.y, p.screen.y, 1e-3f);
    const Vec2 back = camera->screenToWorld(p.screen);
    EXPECT_NEAR(back.x, p.world.x, 1e-4f);
    EXPECT_NEAR(back.y, p.world.y, 1e-4f);
  }
  EXPECT_FLOAT_EQ(camera->unitsPerPixel(), 9.0f / 720.0f);
}

TEST(Camera, ViewportsSplitTheScreenAndDepthOrdersThem) {
  RenderRig rig;
  Camera* map = rig.camera({0.0f, 0.0f}, 5.0f, "Map");
  Camera* stage = rig.camera({0.0f, 0.0f}, 5.0f, "Stage");
  stage->object().setTag("MainCamera");
  map->depth = 5;
  stage->depth = -1;
  // The right half, top two thirds.
  map->viewport = {0.5f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f};
  const ScreenRect r = map->pixelRect();
  EXPECT_FLOAT_EQ(r.x, 640.0f);
  EXPECT_NEAR(r.y, 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(r.w, 640.0f);
  EXPECT_NEAR(r.h, 480.0f, 1e-3f);
  EXPECT_NEAR(map->aspect(), 640.0f / 480.0f, 1e-5f);
  const Vec2 centre = map->worldToScreen({0.0f, 0.0f});
  EXPECT_NEAR(centre.x, 960.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 240.0f, 1e-3f);
  const auto all = Camera::all();
  ASSERT_EQ(all.size(), 2u);
  // Lower depth comes first, although the map camera was created earlier.
  EXPECT_EQ(all[0], stage);
  EXPECT_EQ(all[1], map);
  EXPECT_EQ(Camera::main(), stage);
  stage->object().setActive(false);
  EXPECT_EQ(Camera::main(), map) << "with no tagged camera, the first by depth";
}

} // namespace
} // namespace duskrun::test
