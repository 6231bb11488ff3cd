// The home screen around its panels: the keys it binds, the door in front of the
// chapter select, the switch into the upgrade view and the taps on its figures.
#include "ShellFixture.h"

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIPanel.h"
#include "manager/AudioManager.h"
#include "shell/ClickOnObj.h"
#include "shell/UpgradeManager.h"

#include <algorithm>

namespace duskrun::test {
namespace {

// Starts on the home scene with its entrance finished. A fatal failure in SetUp keeps the test
// body from running, so the tests can dereference home() without checking it.
class HomeScreen : public ShellFixture {
protected:
  void SetUp() override {
    open("Home");
    seconds(1.0);
    ASSERT_TRUE(home());
  }
  // The recorder logs clip paths, not indices, so the index is turned into its path first. The
  // count runs from the start of the game, which is why the tests compare growing totals.
  int heard(int index) {
    const auto& clips = manager().Audiomanager()->soundeffectclips;
    const auto all = effectsHeard();
    return static_cast<int>(std::count(all.begin(), all.end(), clips.at(static_cast<size_t>(index)).clip->path()));
  }
  // Where a world point shows, as a finger position (y up from the bottom-left).
  Vec2 onScreen(Vec2 world) {
    // The camera measures y down from the top of a 720-high view and tap() wants it up from the
    // bottom, so 200 becomes 520. The answer holds only for the camera's present position; work it
    // out after a move has finished.
    const Vec2 p = Camera::main()->worldToScreen(world);
    return {p.x, 720.0f - p.y};
  }
};

TEST_F(HomeScreen, EnteringBindsTheHomeKeysAndPlaysTheHomeTheme) {
  HomeManager& h = *home();
  EXPECT_EQ(h.keys.boundTo(HomeKeys::Key::South), HomeKeys::To::SelectedStage);
  EXPECT_EQ(h.keys.boundTo(HomeKeys::Key::East), HomeKeys::To::OpenSetting);
  EXPECT_EQ(h.keys.boundTo(HomeKeys::Key::West), HomeKeys::To::SelectedUpgrade);
  EXPECT_FALSE(h.keys.boundTo(HomeKeys::Key::North));
  EXPECT_NE(musicNow().find("music_home"), std::string::npos) << musicNow();
  EXPECT_FLOAT_EQ(h.btnstage->anchoredPosition.x, h.btnstagehome.x) << "the stage button came in";
  // The settings key opens the panel on the same frame.
  press("OpenSetting");
  EXPECT_TRUE(h.settings.settingpanel->isOpen());
}

TEST_F(HomeScreen, TheDoorRunsOnceAtATimeAndNotOnceARunStarts) {
  HomeManager& h = *home();
  h.OpenChapterSelected(1);
  EXPECT_EQ(heard(7), 1) << "the door shuts";
  // Refused straight away and again a second later, since the door is still running. Neither call
  // may play the door sound again or cancel the opening.
  h.OpenChapterSelected(0);
  seconds(1.0);
  h.OpenChapterSelected(0);
  EXPECT_TRUE(h.openchapter) << "closing is refused while the door runs";
  // Brings the total to 2.6 s, just past the moment the chapter select appears. The way back is
  // still unbound here and gets its key within the next second.
  seconds(1.6);
  EXPECT_TRUE(h.chapterselected->activeSelf()) << "shown behind the door after 2.5 s";
  EXPECT_EQ(heard(7), 2) << "and it opens";
  EXPECT_FALSE(h.keys.boundTo(HomeKeys::Key::East));
  seconds(1.0);
  EXPECT_TRUE(h.activehomebutton);
  EXPECT_EQ(h.keys.boundTo(HomeKeys::Key::East), HomeKeys::To::CloseSelectedStage);
  // The door is idle by now, so this flag alone must be what refuses the close.
  h.startplay = true;
  h.OpenChapterSelected(0);
  EXPECT_TRUE(h.openchapter) << "a run is starting: the door stays";
  EXPECT_EQ(heard(7), 2);
}

TEST_F(HomeScreen, TheUpgradeViewSlidesItsPanelsAndZoomsOntoTheHeroes) {
  HomeManager& h = *home();
  const HomeUpgradeView& view = h.upgradeview;
  h.OpenUpgrade();
  EXPECT_EQ(h.keys.boundTo(HomeKeys::Key::West), HomeKeys::To::ChooseHeroes);
  EXPECT_FALSE(h.keys.boundTo(HomeKeys::Key::South));
  EXPECT_EQ(h.keys.boundTo(HomeKeys::Key::L), HomeKeys::To::PreHeroes);
  // Long enough for the camera and panels to arrive and for the back key, which is bound only
  // after 1 s.
  seconds(1.2);
  Camera& cam = *h.cam;
  EXPECT_NEAR(cam.object().transform().position().x, view.upgradepos.x, 1e-5f);
  EXPECT_NEAR(cam.object().transform().position().y, view.upgradepos.y, 1e-5f);
  EXPECT_GT(cam.orthographicSize, view.upgradesize) << "the zoom ends where the camera arrives";
  for (const UpgradeSlide& s : view.slides) {
    EXPECT_NEAR(s.element->anchoredPosition.x, s.open.x, 1e-3f) << s.element->object().name();
    EXPECT_NEAR(s.element->anchoredPosition.y, s.open.y, 1e-3f) << s.element->object().name();
  }
  EXPECT_EQ(h.keys.boundTo(HomeKeys::Key::East), HomeKeys::To::SelectedUpgrade) << "the way back, 1 s in";
  // The same call toggles: with the view open it leads back to the home screen.
  h.OpenUpgrade();
  seconds(1.2);
  EXPECT_NEAR(cam.object().transform().position().x, view.homepos.x, 1e-5f);
  EXPECT_EQ(h.keys.boundTo(HomeKeys::Key::West), HomeKeys::To::SelectedUpgrade);
  EXPECT_EQ(h.keys.boundTo(HomeKeys::Key::South), HomeKeys::To::SelectedStage);
  EXPECT_FALSE(h.keys.enabled(HomeKeys::Key::L));
}

TEST_F(HomeScreen, ATapOnAFigureWorksItOnceInTwoSeconds) {
  HomeManager& h = *home();
  h.OpenUpgrade();
  seconds(1.2);
  ClickOnObj& next = *h.btnClickHeroes.at(1);
  const Vec2 at = onScreen(next.transform().position());
  tap(at);
  tap(at);
  seconds(1.0);
  tap(at);
  EXPECT_EQ(heard(11), 1) << "taps within 2 s of the first are ignored";
  EXPECT_TRUE(h.upgradeManager->inprocess);
  // About 2.2 s after the first tap but only 1.1 s after the third, so this also shows that
  // ignored taps don't extend the wait.
  seconds(1.1);
  EXPECT_FALSE(h.upgradeManager->inprocess);
  tap(at);
  EXPECT_EQ(heard(11), 2);
  tap(onScreen(next.transform().position() + Vec2{3.0f, 3.0f}));
  // The first tap beside the figure falls within the 2 s wait and would be ignored anyway. The
  // second comes after it, so only its position can explain the silence.
  seconds(2.1);
  tap(onScreen(next.transform().position() + Vec2{3.0f, 3.0f}));
  EXPECT_EQ(heard(11), 2) << "a tap beside it is not on it";
}

TEST_F(HomeScreen, FiguresSleepOutsideTheUpgradeView) {
  HomeManager& h = *home();
  ClickOnObj& next = *h.btnClickHeroes.at(1);
  tap(onScreen(next.transform().position()));
  EXPECT_EQ(heard(11), 0) << "hidden on the home screen, so not there to tap";
}

} // namespace
} // namespace duskrun::test
