// The stage camera in the sandbox: the follow goal inside its clamps, size easing,
// locks, shakes, and a saved camera put back.
#include "StageFixture.h"

#include "camera/CameraControl.h"
#include "camera/ShakeCamera.h"
#include "engine/render/Camera.h"
#include "manager/AccessSettings.h"
#include "save/mCamera.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace duskrun::test {
namespace {

// Each test runs on stage 0, opened in SetUp. Both accessors go through StageControl::INSTANCE
// without a null check, so they need that opened stage, and a field written through them changes
// the live rig.
class StageCamera : public StageFixture {
protected:
  void SetUp() override { openStage(0); }
  CameraControl& rig() { return *StageControl::INSTANCE->cameracontrol; }
  ShakeCamera& shaker() { return *rig().shakecamera; }
};

TEST_F(StageCamera, FollowsTheHeroInsideTheClampsWithTheLookAhead) {
  // The floor's top is at y 3: the hero stands at about 3.2, above a clamp of y 0..2
  // and below one of y 5..20.
  const struct {
    const char* name;
    float x;
    float facing;
    Vec2 clampY;
    Vec2 goal; // y relative to the hero's own height when nan
  } cases[] = {
      {"right of the clamp, facing right", 110.0f, 1.0f, {0.0f, 100.0f}, {103.0f, NAN}},
      {"right of the clamp, facing left", 110.0f, -1.0f, {0.0f, 100.0f}, {97.0f, NAN}},
      {"inside, facing left", 50.0f, -1.0f, {0.0f, 100.0f}, {47.0f, NAN}},
      {"above the clamp", 50.0f, 1.0f, {0.0f, 2.0f}, {53.0f, 3.0f}},
      {"below the clamp", 50.0f, 1.0f, {5.0f, 20.0f}, {53.0f, 6.0f}},
  };
  // The goal is the hero's position clamped, plus the offset with its x turned by facing. At x 110
  // the clamp gives 100, so the goal is 100 + 3 = 103 facing right and 100 - 3 = 97 facing left.
  // In y, 3.2 clamps to 2 or 5, and the offset of 1 makes 3 or 6.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rig().vclampX = {0.0f, 100.0f};
    rig().vclampY = c.clampY;
    rig().voffset = {3.0f, 1.0f};
    placeHero({c.x, 3.2f});
    // One frame of Move input turns the hero. It is then released and the hero placed again,
    // because walking would shift the x that the goal is computed from.
    hold("Move", {c.facing, 0.0f});
    frames(1);
    hold("Move", {0.0f, 0.0f});
    frames(1);
    placeHero({c.x, 3.2f}, 0.3);
    ASSERT_FLOAT_EQ(motor()->facing(), c.facing);
    // A clamp of 0..100 leaves the hero's height alone, so the goal is read from where the hero
    // really rests. NAN needs isnan because it equals nothing, itself included.
    const float y = std::isnan(c.goal.y) ? position().y + 1.0f : c.goal.y;
    EXPECT_NEAR(rig().target.x, c.goal.x, 1e-4f) << "the offset comes after the clamp, turned with the hero";
    EXPECT_NEAR(rig().target.y, y, 1e-4f);
    EXPECT_FLOAT_EQ(rig().target.z, -10.0f);
    seconds(3.0);
    EXPECT_NEAR(rig().transform().position().x, c.goal.x, 0.05f) << "the rig settles on the goal";
    EXPECT_NEAR(rig().transform().position().y, y, 0.05f);
  }
}

TEST_F(StageCamera, EasesItsSizeAtTwoUnitsASecond) {
  rig().fastsetSize(8.0f);
  rig().ChangeCameraPerspective(12.0f, rig().smooth);
  // From 8 to 12 at two units a second takes 2 s, so 1 s is half way. The second wait ends at 2.05
  // s, where the size must be exactly 12 with no overshoot.
  seconds(1.0);
  EXPECT_NEAR(rig().maincamera->orthographicSize, 10.0f, 0.05f);
  seconds(1.05);
  EXPECT_FLOAT_EQ(rig().maincamera->orthographicSize, 12.0f);
}

// The stage's camera is drawn at 2x as its size says, and while it eases or shakes
// every frame is still drawn at a whole scale with the view on whole screen pixels.
TEST_F(StageCamera, EveryFrameOfAnEaseOrAShakeIsDrawnAtAWholeScale) {
  Camera& camera = *rig().maincamera;
  EXPECT_FLOAT_EQ(camera.pixelScale(), 2.0f);
  EXPECT_FLOAT_EQ(camera.viewSize(), camera.orthographicSize) << "the template's size is a whole-scale size";
  rig().ChangeCameraPerspective(7.5f, rig().smooth);
  rig().startShake(1.5f);
  std::set<float> scales;
  for (int frame = 0; frame < 200; ++frame) {
    frames(1);
    const float scale = camera.pixelScale();
    scales.insert(scale);
    ASSERT_EQ(scale, std::round(scale)) << "frame " << frame << " at size " << camera.orthographicSize;
    // The expected size follows from the drawn scale, not from orthographicSize: 11.25 at 2x and
    // 7.5 at 3x. While the eased size lies between them, the view stays on one of the two.
    ASSERT_FLOAT_EQ(camera.viewSize(), 720.0f / (2.0f * 16.0f * scale)) << "frame " << frame;
    // This is the first whole x right of the view's left edge, so a camera resting between pixels
    // would show as a fraction in its screen position.
    const Vec2 tileCorner = camera.worldToScreen({std::floor(camera.left()) + 1.0f, 3.0f});
    ASSERT_NEAR(tileCorner.x, std::round(tileCorner.x), 1e-2f) << "frame " << frame;
    ASSERT_NEAR(tileCorner.y, std::round(tileCorner.y), 1e-2f) << "frame " << frame;
  }
  EXPECT_FLOAT_EQ(camera.orthographicSize, 7.5f);
  EXPECT_EQ(scales, (std::set<float>{2.0f, 3.0f})) << "the ease steps from 2x to 3x";
}

TEST_F(StageCamera, ALockMovesStraightToItsPointAndStays) {
  rig().transform().setPosition({0.0f, 5.0f});
  // Passing the current cam_size means only the position has to move. From 0 to 40 at 10 units a
  // second takes 4 s, so x is 20 after 2 s and exactly 40 after 4.1 s.
  rig().ChangeCameraPerspective(rig().cam_size, 10.0f, true, Vec2{40.0f, 5.0f});
  seconds(2.0);
  EXPECT_NEAR(rig().transform().position().x, 20.0f, 0.15f);
  seconds(2.1);
  EXPECT_FLOAT_EQ(rig().transform().position().x, 40.0f);
  hold("Move", {1.0f, 0.0f});
  seconds(0.5);
  EXPECT_FLOAT_EQ(rig().transform().position().x, 40.0f) << "the hero no longer moves it";
}

TEST_F(StageCamera, ShakesStartOnceRestartOnDemandAndEndAtRest) {
  rig().startShake(0.5f);
  seconds(0.2);
  ASSERT_TRUE(shaker().onshaking);
  const float elapsed = shaker().elapedTime;
  EXPECT_GT(elapsed, 0.1f);
  rig().startShake(0.5f, 0);
  frames(1);
  EXPECT_GE(shaker().elapedTime, elapsed) << "a second start does not restart it";
  rig().startShake(0.5f, 1);
  frames(2);
  EXPECT_LT(shaker().elapedTime, elapsed) << "opt 1 starts it again from the top of its curve";
  rig().startShake(0.5f, 2);
  seconds(0.7);
  EXPECT_FALSE(shaker().onshaking);
  EXPECT_FLOAT_EQ(shaker().transform().localPosition().x, 0.0f);
  EXPECT_FLOAT_EQ(shaker().transform().localPosition().y, 0.0f);
}

// The player's comfort setting scales how far a shake moves the camera, down to none.
TEST_F(StageCamera, AShakeMovesAsFarAsThePlayerAllows) {
  struct Case {
    float share;
    bool moves;
  };
  for (const Case c : {Case{1.0f, true}, Case{0.0f, false}}) {
    SCOPED_TRACE(c.share);
    AccessSettings::setShake(c.share);
    rig().startShake(0.5f, 1);
    float furthest = 0.0f;
    for (int i = 0; i < 30; ++i) {
      frames(1);
      furthest = std::max(furthest, shaker().transform().localPosition().length());
    }
    EXPECT_EQ(furthest > 0.0f, c.moves) << furthest;
    seconds(0.5);
  }
  // The share is kept outside the rig, so it is put back to full for whatever runs next. The loop
  // uses EXPECT, which does not return early, so a failed check still reaches this line.
  AccessSettings::setShake(1.0f);
}

TEST_F(StageCamera, ASavedCameraComesBackAtOnce) {
  mCamera saved;
  saved.posx = 30.0f;
  saved.posy = 9.0f;
  saved.size = 6.0f;
  saved.smooth = 0.4f;
  saved.lockcam = true;
  saved.lockposx = 44.0f;
  saved.lockposy = 10.0f;
  saved.minx = 1.0f;
  saved.maxx = 2.0f;
  saved.offsetx = 0.5f;
  // No frame runs between this call and the checks, so the values must be set directly and not
  // eased. With lockcam on, x comes from lockposx 44 and not from posx 30.
  rig().IniPerspective(saved);
  EXPECT_FLOAT_EQ(rig().maincamera->orthographicSize, 6.0f);
  EXPECT_FLOAT_EQ(rig().cam_size, 6.0f);
  EXPECT_FLOAT_EQ(rig().transform().position().x, 44.0f) << "a locked camera stands on its lock";
  EXPECT_FLOAT_EQ(rig().vclampX.y, 2.0f);
  EXPECT_FLOAT_EQ(rig().voffset.x, 0.5f);
  EXPECT_FLOAT_EQ(rig().transform().depth(), -10.0f);
}

} // namespace
} // namespace duskrun::test
