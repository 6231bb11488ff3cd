// A scene change through the loading screen: fade out, the loading picture, the load
// held until the panel lifts, the music of the next scene, fade in.
#include "StageFixture.h"

#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/UIImage.h"
#include "manager/AccessSettings.h"
#include "engine/ui/CanvasGroup.h"
#include "manager/GameManager.h"
#include "manager/Loading.h"

namespace duskrun::test {
namespace {

// Drives scene changes, panel fades and screen flashes frame by frame and reads the panels' alpha
// at chosen moments. The first fixture changes scene from a real stage; the second builds just the
// manager's template, which is enough for the pictures, fades and flashes. Tests reach the screen
// through its static INSTANCE, so each copy is torn down before another takes its place. A second
// scene change or flash started while one is running does not restart it, which the later tests
// depend on.
class SceneChange : public StageFixture {};

TEST_F(SceneChange, FadesLoadsAndFadesBackWhilePaused) {
  openStage(0);
  Loading* loading = Loading::INSTANCE.get();
  ASSERT_TRUE(loading);
  GameManager::INSTANCE->OperationSystem(1); // real time drives it even paused
  // The music change is asked for before loading starts and is carried out on the way in, which
  // clears ischangemusic.
  loading->ChangeMusicOnload(true, true, 0);
  loading->StartLoadingGame(0, 0, true);
  // The waits add up: at 0.9 s the 0.8 s fade is over, at 3.9 s the bar has run, by 5.4 s the next
  // scene is active, and by 7.6 s the panel has lifted again.
  seconds(0.4);
  EXPECT_NEAR(loading->fadePanel->alpha, 0.5f, 0.05f) << "half way through the 0.8 s fade";
  EXPECT_EQ(engine().scenes().activeSceneIndex(), 2);
  seconds(0.5);
  EXPECT_TRUE(loading->loadingUI->activeSelf()) << "the loading picture is up";
  EXPECT_FLOAT_EQ(loading->fadePanel->alpha, 1.0f);
  seconds(3.0);
  EXPECT_GT(loading->loadingfillamount, 0.9f) << "the bar has run";
  seconds(1.5);
  EXPECT_EQ(engine().scenes().activeSceneIndex(), 0) << "the next scene is in";
  EXPECT_FALSE(StageControl::INSTANCE) << "and the stage went with the old scene";
  EXPECT_TRUE(GameManager::INSTANCE) << "the persistent manager stays";
  // The stage was paused before loading began, so the scene change itself has to bring the time
  // scale back.
  EXPECT_FLOAT_EQ(engine().time().timeScale, 1.0f);
  seconds(2.2);
  EXPECT_FLOAT_EQ(loading->fadePanel->alpha, 0.0f);
  EXPECT_FALSE(loading->fadePanel->blocksRaycasts);
  EXPECT_FALSE(loading->ischangemusic) << "the music changed on the way in";
}

} // namespace
} // namespace duskrun::test

namespace duskrun::test {
namespace {

// The loading screen alone, from the manager's template, in an engine with no scenes.
class LoadingScreen : public ::testing::Test {
protected:
  std::filesystem::path data;
  LogCapture log;
  Engine engine;
  SceneObject* shell = nullptr;

  void SetUp() override {
    std::random_device device;
    data = std::filesystem::temp_directory_path() / ("duskrun-loading-" + std::to_string(device()));
    DataFolder::set(data.string());
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    make();
  }
  void TearDown() override {
    engine.world().destroyScene(World::kPersistentScene);
    engine.world().destroyScene(engine.scenes().activeSceneId());
    DataFolder::set({});
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  // Kept apart from SetUp because the picture test throws the shell away and builds another for
  // each draw.
  void make() {
    auto source = Content::instance().loadTemplate("Shell/GameManager");
    ASSERT_TRUE(source);
    shell = instantiate(engine.world(), *source);
    engine.runFrame(kFrame);
  }
  Loading& loading() { return *Loading::INSTANCE; }
  void seconds(double s) {
    // Adding 0.5 rounds to the nearest frame: 0.4 s is 36 frames. Plain truncation could lose one
    // when the product lands just under a whole number.
    for (int i = 0; i < static_cast<int>(s * 90 + 0.5); ++i) engine.runFrame(kFrame);
  }
  static constexpr double kFrame = 1.0 / 90.0;
};

TEST_F(LoadingScreen, ARandomPictureIsNeverTheTitlesOwn) {
  int seen[4] = {};
  for (int seed = 1; seed <= 120; ++seed) {
    SCOPED_TRACE(seed);
    engine.random().setSeed(static_cast<std::uint64_t>(seed));
    // -1 asks for a random picture. Each seed needs a rebuilt screen, because a second start on
    // one that is still loading is refused.
    loading().StartLoadingGame(1, -1);
    const auto& shown = loading().loadingbackground->spriteRect;
    for (size_t i = 0; i < loading().backgroundList.size() && i < 4; ++i) {
      const SpriteFrame& f = *loading().backgroundList[i].frame;
      // The picture drawn is recognised by its rectangle in the sprite sheet.
      if (shown == std::array<int, 4>{f.x, f.y, f.w, f.h}) ++seen[i];
    }
    // A fresh loading screen for the next draw.
    engine.world().destroy(shell);
    engine.runFrame(kFrame);
    make();
  }
  EXPECT_EQ(seen[0], 0);
  // An even draw over three pictures gives about 40 each in 120 rounds, so more than 10 leaves
  // plenty of room for chance.
  for (int i = 1; i < 4; ++i) EXPECT_GT(seen[i], 10) << "picture " << i << " comes up too";
}

TEST_F(LoadingScreen, ASecondSceneChangeWhileOneRunsIsRefused) {
  loading().StartLoadingGame(0, 0);
  seconds(0.4);
  loading().StartLoadingGame(0, 1);
  EXPECT_TRUE(log.contains("ignored")) << log.text();
  const float half = loading().fadePanel->alpha;
  seconds(0.1);
  // 0.1 s of a 0.8 s fade is 0.125; a second fade running beside the first would spoil that step.
  EXPECT_NEAR(loading().fadePanel->alpha - half, 0.125f * (1.0f - 0.0f), 0.02f) << "one fade, at its own pace";
  EXPECT_TRUE(loading().isLoading());
}

TEST_F(LoadingScreen, APanelFadesOutOnRealTimeAndLetsInputThrough) {
  SceneObject* panel = engine.world().createObject("Panel");
  auto* group = panel->addComponent<CanvasGroup>();
  Loading::FadeIn(*group);
  EXPECT_TRUE(group->blocksRaycasts);
  engine.time().timeScale = 0.0f; // paused: the fade still runs
  loading().FadeOut(*group);
  // This fade lasts 2 s, so one second leaves half of the alpha. Input stays blocked until the
  // fade has fully ended.
  seconds(1.0);
  EXPECT_NEAR(group->alpha, 0.5f, 0.02f);
  EXPECT_TRUE(group->blocksRaycasts) << "still in the way while it fades";
  seconds(1.1);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(group->blocksRaycasts);
  EXPECT_FALSE(group->interactable);
  engine.time().timeScale = 1.0f;
}

TEST_F(LoadingScreen, ASmoothFadeInDarkensTheGroupFirstThenChangesTheScene) {
  SceneObject* panel = engine.world().createObject("Panel");
  auto* group = panel->addComponent<CanvasGroup>();
  // Starting from 0 makes the 0.5 at 0.4 s a sign of the same 0.8 s ramp, here on the caller's
  // group.
  group->alpha = 0.0f;
  loading().SmoothFadeIn(*group, 1);
  seconds(0.4);
  EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
  EXPECT_FLOAT_EQ(loading().fadePanel->alpha, 0.0f) << "the loading screen's own panel waits";
  seconds(0.5);
  EXPECT_TRUE(loading().loadingUI->activeSelf()) << "then the loading picture is up";
  EXPECT_TRUE(loading().isLoading());
}

TEST_F(LoadingScreen, AFlashDuringAFlashOnlyTakesItsColour) {
  loading().FastFadeScreen(Color{1.0f, 0.0f, 0.0f, 0.8f}, 0.6f, 0.3f);
  seconds(0.1);
  const float rising = loading().fastfadePanel->alpha;
  // This flash asks for 0.1 in 0.05 s, but only its blue is taken: 0.3 s after the first began,
  // alpha stands at the first one's 0.6.
  loading().FastFadeScreen(Color{0.0f, 0.0f, 1.0f, 0.8f}, 0.1f, 0.05f);
  EXPECT_EQ(loading().fastfadeImage->color, (Color{0.0f, 0.0f, 1.0f, 0.8f}));
  seconds(0.2);
  EXPECT_GT(loading().fastfadePanel->alpha, rising) << "the first flash keeps rising to its own end";
  EXPECT_NEAR(loading().fastfadePanel->alpha, 0.6f, 0.03f);
}

TEST_F(LoadingScreen, SofterFlashesEndLowAndRiseSlowly) {
  struct Case {
    const char* name;
    bool reduced;
    float endvalue, lerptime;
    float peak, peakAt;
  };
  // Softening caps a quick hit at 0.25 and stretches its rise to 0.25 s, while the 1.5 s reveal
  // keeps its own values even with the setting on.
  const Case cases[] = {
      {"a hit, as asked", false, 0.85f, 0.24f, 0.85f, 0.24f},
      {"a hit, softened", true, 0.85f, 0.24f, 0.25f, 0.25f},
      {"a slow reveal stays", true, 1.0f, 1.5f, 1.0f, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccessSettings::setFlashReduction(c.reduced);
    loading().FastFadeScreen(std::nullopt, c.endvalue, c.lerptime);
    float peak = 0.0f;
    double at = 0.0;
    // The loop allows for a rise and an equally long fall, plus 0.2 s. A flash still running would
    // give the next case only its colour.
    for (double t = 0.0; t < 2.0 * c.peakAt + 0.2; t += kFrame) {
      engine.runFrame(kFrame);
      // The small margin keeps rounding noise at the top from moving the recorded moment of the
      // peak.
      if (loading().fastfadePanel->alpha > peak + 1e-4f) {
        peak = loading().fastfadePanel->alpha;
        at = t;
      }
    }
    EXPECT_NEAR(peak, c.peak, 0.02f);
    EXPECT_NEAR(at, c.peakAt, 0.03);
  }
  // The setting is static, so it is switched off again for the tests that follow.
  AccessSettings::setFlashReduction(false);
}

} // namespace
} // namespace duskrun::test
