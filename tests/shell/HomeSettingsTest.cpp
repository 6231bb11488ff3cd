// The home screen's settings panel: what closing asks, what saving keeps, what
// cancelling puts back, and the language that switches only once saved.
#include "ShellFixture.h"

#include "engine/audio/AudioSystem.h"
#include "engine/platform/FileIO.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UIFonts.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIToggle.h"
#include "save/SaveLoadHandler.h"

#include <cerrno>
#include <functional>

namespace duskrun::test {
namespace {

// Opens the settings panel on the home screen before each test. The helpers read three separate
// places: the panel's own controls, the values in use by the game, and the save file.
class SettingsPanel : public ShellFixture {
protected:
  void SetUp() override {
    open("Home");
    seconds(0.5);
    ASSERT_TRUE(home());
    settings().OpenSetting();
    frames(2);
  }
  HomeSettings& settings() { return home()->settings; }
  bool panelOpen() { return settings().settingpanel->isOpen(); }
  // The title tells this question apart from the "Saving" dialog that follows a confirm.
  bool asking() { return manager().isDialogOpen() && manager().diatitle->text == "Save Setting"; }
  float musicHeard() { return AudioSystem::current()->music().volume(); }
  // What the save file holds now, read as a fresh start would.
  mSetting saved() {
    // A new store and handler read the file itself, so values that are only held in the running
    // game's memory don't show up.
    SaveManager store;
    SaveLoadHandler handler(store);
    return handler.LoadSetting();
  }
  UIText& playLabel() { return *home()->object().find("HomeUI/Buttons/Stage/Label")->getComponent<UIText>(); }
};

TEST_F(SettingsPanel, ClosingWithoutAChangeClosesAtOnce) {
  ASSERT_TRUE(panelOpen());
  settings().CloseSetting();
  EXPECT_FALSE(panelOpen());
  EXPECT_FALSE(manager().isDialogOpen());
  EXPECT_EQ(home()->keys.boundTo(HomeKeys::Key::South), HomeKeys::To::SelectedStage) << "the chapter key is back";
}

// The cases share one panel and run in turn, so each cancel must restore everything, or the next
// case starts from a changed state. A new setting belongs in this table, with a value that differs
// from its default.
TEST_F(SettingsPanel, EveryChangedFieldAsksAndCancelPutsItBack) {
  struct Case {
    const char* name;
    std::function<void(HomeSettings&)> change;
  };
  const Case cases[] = {
      {"music", [](HomeSettings& s) { s.musicvolumn->setValue(0.1f); }},
      {"sound", [](HomeSettings& s) { s.soundvolumn->setValue(0.9f); }},
      {"controls", [](HomeSettings& s) { s.enablecontrollers[s.controltype == 0 ? 1 : 0]->setIsOn(true); }},
      {"language", [](HomeSettings& s) { s.languagestoggle[1]->setIsOn(true); }},
      {"full screen", [](HomeSettings& s) { s.fullscreentoggle->setIsOn(!s.fullscreentoggle->isOn()); }},
      {"vsync", [](HomeSettings& s) { s.vsynctoggle->setIsOn(!s.vsynctoggle->isOn()); }},
      {"frame cap", [](HomeSettings& s) { s.framecapslider->setValue(0.0f); }},
      {"shake", [](HomeSettings& s) { s.shakeslider->setValue(0.3f); }},
      {"flashes", [](HomeSettings& s) { s.flashtoggle->setIsOn(!s.flashtoggle->isOn()); }},
  };
  const mSetting before = saved();
  const DisplaySettings display = RenderSystem::current()->settings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(settings());
    EXPECT_TRUE(settings().changed());
    settings().CloseSetting();
    EXPECT_TRUE(asking());
    EXPECT_TRUE(panelOpen()) << "the panel waits for the answer";
    // Closing the dialog is the "no" answer: it drops the changes but leaves the panel open.
    manager().EvtDiaClose();
    frames(1);
    EXPECT_FALSE(settings().changed()) << "cancel put it back";
    EXPECT_TRUE(panelOpen());
    EXPECT_FLOAT_EQ(settings().musicvolumn->value(), before.music);
    EXPECT_FLOAT_EQ(musicHeard(), before.music);
    EXPECT_EQ(manager().language, before.language);
    EXPECT_EQ(manager().controltype, before.controltype);
    EXPECT_EQ(RenderSystem::current()->settings().frameCap, display.frameCap);
    EXPECT_FLOAT_EQ(AccessSettings::shake(), 1.0f);
  }
  // Compared with the file as read before the first case, so a write made by any of the nine would
  // show.
  EXPECT_EQ(saved(), before) << "nothing was written";
  settings().CloseSetting();
  EXPECT_FALSE(panelOpen());
}

TEST_F(SettingsPanel, AVolumeIsHeardWhileTheSliderMoves) {
  settings().musicvolumn->setValue(0.15f);
  // No frame runs in between: the slider's change reaches the music at once.
  EXPECT_FLOAT_EQ(musicHeard(), 0.15f);
  settings().shakeslider->setValue(0.0f);
  EXPECT_FLOAT_EQ(AccessSettings::shake(), 0.0f) << "the camera previews it too";
}

TEST_F(SettingsPanel, ConfirmingStoresItAndThePanelStaysOpen) {
  settings().musicvolumn->setValue(0.25f);
  // The slider holds a position, not the cap itself: position 3 is stored as 120.
  settings().framecapslider->setValue(3.0f);
  settings().CloseSetting();
  manager().EvtDiaConfirm();
  EXPECT_EQ(manager().diatitle->text, "Saving");
  // The dialog shows "Saving" first and gives the outcome about two seconds later.
  seconds(2.1);
  EXPECT_EQ(manager().diadesc->text, "Save complete !");
  EXPECT_FLOAT_EQ(saved().music, 0.25f);
  // The fallback of -1 keeps a missing key from passing as a stored value.
  EXPECT_EQ(Prefs::getInt("display.frameCap", -1), 120);
  EXPECT_TRUE(panelOpen());
  manager().EvtDiaClose();
  EXPECT_FLOAT_EQ(settings().oldmusic, 0.25f) << "the new values are the saved ones";
  settings().CloseSetting();
  EXPECT_FALSE(panelOpen()) << "nothing left to ask";
  EXPECT_FALSE(manager().isDialogOpen());
}

TEST_F(SettingsPanel, TheLanguageSwitchesTheScreenOnlyOnceSaved) {
  ASSERT_EQ(playLabel().text, "Adventure");
  settings().languagestoggle[1]->setIsOn(true);
  EXPECT_EQ(playLabel().text, "Adventure") << "a choice, not yet a change";
  EXPECT_EQ(manager().language, 0);
  settings().SaveSetting();
  manager().EvtDiaConfirm();
  // The switch happens within the confirm call, so no frames are needed here.
  EXPECT_NE(playLabel().text, "Adventure");
  EXPECT_EQ(manager().language, 1);
  EXPECT_EQ(UIFonts::language(), 1) << "texts in the current language's font follow";
  // The file is already written at this point; the wait in the dialog only delays the message.
  EXPECT_EQ(saved().language, 1);
}

TEST_F(SettingsPanel, AFailedWriteSaysSoAndKeepsTheChoiceInUse) {
  const std::string folder = SaveManager::folder;
  // Makes the rename inside the save folder fail with an I/O error and lets other file calls
  // through by returning 0. The folder name is captured by value because the hook outlives this
  // statement.
  setFileCallHook([folder](FileCall call, const std::filesystem::path& path) {
    return call == FileCall::Rename && path.string().find(folder) != std::string::npos ? EIO : 0;
  });
  settings().musicvolumn->setValue(0.05f);
  settings().CloseSetting();
  manager().EvtDiaConfirm();
  seconds(2.1);
  // The hook stays installed until replaced, so it has to be cleared here or saves in later tests
  // would fail as well.
  setFileCallHook({});
  EXPECT_EQ(manager().diadesc->text, "Save failed !");
  EXPECT_FLOAT_EQ(musicHeard(), 0.05f) << "what the player chose stays in use";
  EXPECT_NE(saved().music, 0.05f);
  // A failed save must not move the values that changed() compares against, or the player's choice
  // would be lost without a further question.
  EXPECT_TRUE(settings().changed()) << "and closing asks again";
}

} // namespace
} // namespace duskrun::test
