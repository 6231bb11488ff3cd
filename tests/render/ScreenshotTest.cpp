// Pictures: the software renderer draws a fixed scene as the stored reference shows
// it, the demo scene photographs like the game, and --screenshot writes what it says.
#include "tests/render/RenderTestSupport.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/SpriteSheet.h"
#include "engine/assets/ContentSceneSource.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/SortingLayers.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

namespace duskrun {
namespace {

namespace fs = std::filesystem;

// The fixed scene draws sheets of its own (copies of the game's as they were when the
// reference was made), so redrawing the game's art does not change the reference.
struct FixtureContent {
  FixtureContent() { use(fs::path(DUSKRUN_TEST_FIXTURES) / "content"); }
  ~FixtureContent() { use(DUSKRUN_TEST_CONTENT); }
  static void use(const fs::path& root) {
    Content::instance().setRoot(root);
    Content::instance().clearCache();
    SpriteSheet::clearCache();
    AnimationClip::clearCache();
    SortingLayers::setNames({});
  }
};

// The least scene that shows every way a sprite is drawn: tiled ground, both heroes
// (one mirrored), a hit flash, a half-transparent sprite, a stretched one and a
// camera that is not at the origin, drawing eight screen pixels to an art pixel.
void buildFixedScene(test::RenderRig& rig) {
  Camera* camera = rig.camera({1.0f, 1.5f}, 2.8125f);
  camera->backgroundColor = {0.09f, 0.07f, 0.16f, 1.0f};
  SpriteRenderer* ground = rig.sprite("tiles/ground/top", {-5.0f, -1.0f}, "Ground");
  ground->drawMode = SpriteDrawMode::Tiled;
  ground->size = {12.0f, 1.0f};
  SpriteRenderer* fill = rig.sprite("tiles/ground/fill", {-5.0f, -3.0f}, "Fill");
  fill->drawMode = SpriteDrawMode::Tiled;
  fill->size = {12.0f, 2.0f};
  rig.sprite("hero0/idle/0", {-2.0f, 0.0f}, "Swordsman")->sortingLayer = "Characters";
  SpriteRenderer* dancer = rig.sprite("hero1/run/2", {2.0f, 0.0f}, "Dancer");
  dancer->sortingLayer = "Characters";
  dancer->object().transform().setLocalScale({-1.0f, 1.0f});
  SpriteRenderer* flashed = rig.sprite("hero0/jump/0", {0.5f, 1.5f}, "Flashed");
  flashed->setFlash(true);
  flashed->sortingLayer = "Characters";
  SpriteRenderer* ghost = rig.sprite("hero1/idle/0", {4.5f, 0.0f}, "Ghost");
  ghost->setAlpha(0.5f);
  ghost->sortingLayer = "Characters";
  SpriteRenderer* post = rig.sprite("tiles/platform/mid", {-4.5f, 2.0f}, "Stretched");
  post->drawMode = SpriteDrawMode::Sized;
  post->size = {2.0f, 0.5f};
}

TEST(Screenshot, FixedSceneMatchesTheStoredReference) {
  test::ScratchFolder out("render-shot");
  const fs::path shot = out / "fixed.png";
  SystemConfig config;
  config.options["screenshot"] = shot.string() + "@1";
  test::RenderRig rig(config);
  FixtureContent fixture;
  buildFixedScene(rig);
  rig.frames(1);
  ASSERT_EQ(rig.render->screenshotsWritten(), std::vector<std::string>{shot.string()});
  const fs::path reference = fs::path(DUSKRUN_TEST_FIXTURES) / "fixed-scene.png";
  if (std::getenv("DUSKRUN_UPDATE_REFERENCE")) fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
  ASSERT_TRUE(fs::exists(reference)) << "no reference picture; DUSKRUN_UPDATE_REFERENCE=1 writes it from this run";
  const test::ImageDiff diff = test::compareImages(shot.string(), reference.string());
  ASSERT_TRUE(diff.loaded);
  ASSERT_TRUE(diff.sameSize);
  EXPECT_LT(diff.meanDifference, 2.0);
  EXPECT_LT(diff.differingShare, 0.005);
  // The background is the camera's colour and the flash is white, not the hero's colours.
  const test::Pixel corner = test::pixelAt(shot.string(), 2, 2);
  EXPECT_NEAR(corner.r, 23, 1);
  EXPECT_NEAR(corner.b, 41, 1);
}

TEST(Screenshot, ADifferentSceneIsToldApart) {
  test::ScratchFolder out("render-shot");
  const fs::path shot = out / "moved.png";
  SystemConfig config;
  config.options["screenshot"] = shot.string() + "@1";
  test::RenderRig rig(config);
  FixtureContent fixture;
  buildFixedScene(rig);
  // The same scene with the swordsman one unit further right.
  rig.engine.world().findObject("Swordsman")->transform().translate({1.0f, 0.0f});
  rig.frames(1);
  const test::ImageDiff diff =
      test::compareImages(shot.string(), (fs::path(DUSKRUN_TEST_FIXTURES) / "fixed-scene.png").string());
  ASSERT_TRUE(diff.loaded);
  EXPECT_GT(diff.differingShare, 0.005) << "the comparison's tolerance must not hide a moved hero";
}

// The demo scene loads from the content build list, animates and is photographed.
TEST(Screenshot, DemoSceneShowsBothHeroesAnimatingOverTheTiles) {
  test::ScratchFolder out("render-shot");
  const fs::path shot = out / "demo.png";
  SystemConfig config;
  config.options["screenshot"] = shot.string() + "@60";
  test::RenderRig rig(config);
  auto scenes = std::make_shared<ContentSceneSource>();
  rig.engine.scenes().setSource(scenes);
  const int index = scenes->indexOf("RenderDemo");
  ASSERT_GE(index, 0);
  rig.engine.scenes().loadScene(index);
  rig.engine.scenes().update();
  SceneObject* dancer = rig.engine.world().findObject("Dancer");
  ASSERT_NE(dancer, nullptr);
  const std::string firstFrame = dancer->find("Body")->getComponent<SpriteRenderer>()->sprite.text();
  rig.frames(60);
  ASSERT_TRUE(Content::instance().errors().empty()) << Content::instance().errors().front();
  ASSERT_TRUE(fs::exists(shot));
  int visible = 0;
  for (Renderer* r : RenderSystem::renderers()) visible += r->isVisible() ? 1 : 0;
  EXPECT_GE(visible, 18);
  EXPECT_NE(dancer->find("Body")->getComponent<SpriteRenderer>()->sprite.text(), firstFrame) << "animated";
  int flipped = 0;
  for (const SpriteItem& item : DrawList::current().sprites()) flipped += item.flipX ? 1 : 0;
  EXPECT_EQ(flipped, 1) << "the dancer faces left";
  // Dusk sky at the top, darker ground at the bottom: a picture, not a cleared screen.
  const test::Pixel sky = test::pixelAt(shot.string(), 640, 20);
  const test::Pixel ground = test::pixelAt(shot.string(), 100, 700);
  EXPECT_EQ(sky.a, 255);
  EXPECT_NE(sky.r + sky.g + sky.b, ground.r + ground.g + ground.b);
}

TEST(Screenshot, FrameListsAndMalformedRequests) {
  test::ScratchFolder out("render-shot");
  {
    SystemConfig config;
    config.options["screenshot"] = (out / "many.png").string() + "@1,3";
    test::RenderRig rig(config);
    rig.camera({0.0f, 0.0f}, 5.0f);
    rig.frames(3);
    EXPECT_TRUE(fs::exists(out / "many-1.png"));
    EXPECT_FALSE(fs::exists(out / "many-2.png"));
    EXPECT_TRUE(fs::exists(out / "many-3.png"));
  }
  {
    SystemConfig config;
    config.options["screenshot"] = (out / "last.png").string();
    config.options["frames"] = "2";
    test::RenderRig rig(config);
    rig.frames(2);
    EXPECT_EQ(rig.render->screenshotsWritten(), std::vector<std::string>{(out / "last.png").string()})
        << "without a frame, the run's last";
  }
  for (const char* bad : {"@5", "x.png@", "x.png@0", "x.png@2,b"}) {
    SCOPED_TRACE(bad);
    LogCapture log;
    SystemConfig config;
    config.options["screenshot"] = bad;
    test::RenderRig rig(config);
    rig.frames(2);
    EXPECT_TRUE(log.contains("--screenshot needs"));
    EXPECT_TRUE(rig.render->screenshotsWritten().empty());
  }
  {
    LogCapture log;
    SystemConfig config;
    config.options["screenshot"] = (out / "no-such-folder" / "x.png").string() + "@1";
    test::RenderRig rig(config);
    rig.frames(1);
    EXPECT_TRUE(rig.render->screenshotsWritten().empty());
    EXPECT_TRUE(log.contains("cannot write it"));
  }
}

TEST(Screenshot, TheReferenceViewIsLetterboxedIntoAnyWindow) {
  DisplaySettings settings;
  SdlBackend backend(SdlBackend::Mode::Offscreen, settings);
  ASSERT_TRUE(backend.ok());
  struct Case {
    int w, h;
    float x, y, scale;
  };
  const Case cases[] = {{1280, 720, 0, 0, 1}, {1280, 1000, 0, 140, 1}, {1920, 720, 320, 0, 1}, {640, 480, 0, 60, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    SDL_SetWindowSize(backend.window(), c.w, c.h);
    SDL_PumpEvents();
    DrawList empty;
    backend.render(empty, {});
    float x = -1, y = -1, scale = -1;
    backend.viewInWindow(x, y, scale);
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
    EXPECT_FLOAT_EQ(scale, c.scale);
  }
}

} // namespace
} // namespace duskrun
