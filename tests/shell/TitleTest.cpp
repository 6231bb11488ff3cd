// The title screen: the manager and the saved settings on the first frame, the logo,
// the blinking prompt, and the start press with its network check.
#include "ShellFixture.h"

#include "engine/audio/AudioSystem.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "manager/AudioManager.h"

#include <algorithm>

namespace duskrun::test {
namespace {

class Title : public ShellFixture {
protected:
  int startSounds() {
    const auto& clips = manager().Audiomanager()->soundeffectclips;
    if (clips.size() <= 5 || !clips[5]) return -1;
    const auto heard = effectsHeard();
    return static_cast<int>(std::count(heard.begin(), heard.end(), clips[5].clip->path()));
  }
  // The loading screen shows this frame of its list.
  bool showsPicture(int index) {
    UIImage* picture = loading().loadingbackground.get();
    const SpriteRef& frame = loading().backgroundList.at(static_cast<size_t>(index));
    return picture &&
           picture->spriteRect == std::array<int, 4>{frame.frame->x, frame.frame->y, frame.frame->w, frame.frame->h};
  }
};

TEST_F(Title, OnAFirstStartTheSavedDefaultVolumesAreHeard) {
  // An empty data folder: the manager writes the first save before the title reads it.
  open("Title");
  AudioSystem* audio = AudioSystem::current();
  ASSERT_TRUE(audio);
  EXPECT_FLOAT_EQ(audio->music().volume(), 0.4f);
  EXPECT_FLOAT_EQ(audio->effects().volume(), 0.6f);
  EXPECT_EQ(Prefs::getString("intro", "unset"), "") << "the home buttons' entrance plays again this run";
}

TEST_F(Title, APressBeforeTheStartIsTakenDoesNothing) {
  open("Title");
  seconds(1.0);
  press("PressToStart");
  tap({640.0f, 360.0f});
  seconds(1.0);
  EXPECT_FALSE(loading().isLoading()) << "neither the key nor a tap before 1.5 s";
  EXPECT_FALSE(intro()->isprocess);
  press("PressToStart");
  EXPECT_TRUE(loading().isLoading());
  EXPECT_TRUE(intro()->isprocess);
}

TEST_F(Title, OfflineOnADesktopTheStartReachesHome) {
  Network::setProvider([] { return Reachability::NotReachable; });
  open("Title");
  seconds(2.0);
  press("PressToStart");
  EXPECT_FALSE(manager().isDialogOpen()) << "no advertisement provider: nothing needs the network";
  seconds(8.0);
  EXPECT_EQ(scene(), 1);
  ASSERT_TRUE(home());
}

TEST_F(Title, OfflineWithAnAdvertisementProviderAsksAndTheRetryStartsOnce) {
  RewardedAds::setProvider(std::make_shared<NoFillAds>());
  Network::setProvider([] { return Reachability::NotReachable; });
  open("Title");
  seconds(2.0);
  press("PressToStart");
  EXPECT_TRUE(manager().isDialogOpen());
  EXPECT_EQ(manager().diatitle->text, "Connection Failed");
  seconds(8.0);
  EXPECT_EQ(scene(), 0) << "the title stays";
  EXPECT_FALSE(loading().isLoading());
  EXPECT_EQ(startSounds(), 0);

  Network::setProvider([] { return Reachability::ReachableViaLocalArea; });
  manager().EvtDiaClose(); // the dialog's "Retry"
  EXPECT_TRUE(loading().isLoading());
  EXPECT_TRUE(showsPicture(0)) << "the title's own picture on the way home";
  press("PressToStart");
  seconds(8.0);
  EXPECT_EQ(scene(), 1);
  EXPECT_EQ(startSounds(), 1) << "a second press after the start plays nothing";
}

TEST_F(Title, ThePromptKeepsBlinkingAfterAFrameThatOverrunsATurn) {
  open("Title");
  seconds(2.0);
  Intro& title = *intro();
  ASSERT_TRUE(title.txtpress->object().parent()->activeSelf()) << "the logo is in and the prompt shown";
  // Fade the prompt to just short of its turn, then lose 0.15 s in one frame.
  for (int i = 0; i < 400 && !(title.promptAlpha() > 0.1f && title.promptAlpha() < 0.15f); ++i) frames(1);
  ASSERT_LT(title.promptAlpha(), 0.15f);
  engine().runFrame(0.15);
  float low = 1.0f, high = 0.0f;
  for (int i = 0; i < 270; ++i) {
    frames(1);
    low = std::min(low, title.promptAlpha());
    high = std::max(high, title.promptAlpha());
  }
  EXPECT_LT(low, 0.2f);
  EXPECT_GT(high, 0.8f) << "it rose and faded again";
}

} // namespace
} // namespace duskrun::test
