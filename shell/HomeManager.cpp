/*
 * Runs the home screen: it prepares the shared manager, settings and keys, then shows either the
 * victory summary or the idle screen with its music. Panels that open take keys away and hand them
 * back when they close, so the key state has to match whichever panel is up. The flag
 * activehomebutton locks the screen while the chapter door moves, and openchapter tells the
 * delayed reset which set of keys to restore. The exit question and the settings share one pair of
 * dialog handler slots, which is emptied before new handlers go in.
 */
#include "shell/HomeManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIToggle.h"
#include "manager/AudioManager.h"
#include "manager/ChangeLanguage.h"
#include "manager/GameManager.h"
#include "manager/GamepadWatch.h"
#include "manager/Loading.h"
#include "shell/ClickOnObj.h"
#include "shell/ManagerLaunch.h"
#include "shell/NumberFormat.h"
#include "shell/ShellSounds.h"
#include "shell/UIController.h"
#include "shell/UpgradeManager.h"

namespace duskrun {

// Entries that name a part, such as settings or summary, register that part's member directly
// under the home manager. The operation names are also what schedule() looks up, as with
// "ResetBtnChapter", so renaming one means changing its callers.
DUSKRUN_COMPONENT(HomeManager) {
  type.field("uicontroller", &HomeManager::uicontroller)
      .field("changeLanguage", &HomeManager::changeLanguage)
      .field("ctrsigns", &HomeManager::ctrsigns)
      .field("btnheroes", &HomeManager::btnheroes)
      .field("btnstage", &HomeManager::btnstage)
      .field("btnsetting", &HomeManager::btnsetting)
      .field("btnchoose", &HomeManager::btnchoose)
      .field("btnupgradeback", &HomeManager::btnupgradeback)
      .field("upgradeframe", &HomeManager::upgradeframe)
      .field("stateinfoframe", &HomeManager::stateinfoframe)
      .field("chapterselected", &HomeManager::chapterselected)
      .field("creditscreen", &HomeManager::creditscreen)
      .field("summaryscreen", &HomeManager::summaryscreen)
      .field("cam", &HomeManager::cam)
      .field("trandoors", &HomeManager::trandoors)
      .field("btnClickHeroes", &HomeManager::btnClickHeroes)
      .field("upgradeManager", &HomeManager::upgradeManager)
      .field("txtcoin", &HomeManager::txtcoin)
      .field("connectcontroller", &HomeManager::connectcontroller)
      .field("controllersdetect", &HomeManager::controllersdetect)
      .field("openchapter", &HomeManager::openchapter)
      .field("activehomebutton", &HomeManager::activehomebutton)
      .field("startplay", &HomeManager::startplay)
      .field("openupgrade", &HomeManager::openupgrade)
      .field("issubmit", &HomeManager::issubmit)
      .field("btnstagehome", &HomeManager::btnstagehome)
      .field("btnstagespeed", &HomeManager::btnstagespeed)
      // Settings.
      .field("settingpanel", &HomeManager::settings, &HomeSettings::settingpanel)
      .field("musicvolumn", &HomeManager::settings, &HomeSettings::musicvolumn)
      .field("soundvolumn", &HomeManager::settings, &HomeSettings::soundvolumn)
      .field("enablecontrollers", &HomeManager::settings, &HomeSettings::enablecontrollers)
      .field("languagestoggle", &HomeManager::settings, &HomeSettings::languagestoggle)
      .field("controltype", &HomeManager::settings, &HomeSettings::controltype)
      .field("language", &HomeManager::settings, &HomeSettings::language)
      .field("oldsound", &HomeManager::settings, &HomeSettings::oldsound)
      .field("oldmusic", &HomeManager::settings, &HomeSettings::oldmusic)
      .field("oldcontroltype", &HomeManager::settings, &HomeSettings::oldcontroltype)
      .field("oldlanguage", &HomeManager::settings, &HomeSettings::oldlanguage)
      .field("fullscreentoggle", &HomeManager::settings, &HomeSettings::fullscreentoggle)
      .field("vsynctoggle", &HomeManager::settings, &HomeSettings::vsynctoggle)
      .field("framecapslider", &HomeManager::settings, &HomeSettings::framecapslider)
      .field("txtframecap", &HomeManager::settings, &HomeSettings::txtframecap)
      .field("shakeslider", &HomeManager::settings, &HomeSettings::shakeslider)
      .field("txtshake", &HomeManager::settings, &HomeSettings::txtshake)
      .field("flashtoggle", &HomeManager::settings, &HomeSettings::flashtoggle)
      .field("shake", &HomeManager::settings, &HomeSettings::shake)
      .field("flashreduction", &HomeManager::settings, &HomeSettings::flashreduction)
      .operation("OpenSetting", &HomeManager::settings, &HomeSettings::OpenSetting)
      .operation("CloseSetting", &HomeManager::settings, &HomeSettings::CloseSetting)
      .operation("SaveSetting", &HomeManager::settings, &HomeSettings::SaveSetting)
      .operation("ControlToggleChange", &HomeManager::settings, &HomeSettings::ControlToggleChange)
      .operation("LanguageToggleChange", &HomeManager::settings, &HomeSettings::LanguageToggleChange)
      .operation("ConfirmSaveSetting", &HomeManager::settings, &HomeSettings::ConfirmSaveSetting)
      .operation("CancelSaveSetting", &HomeManager::settings, &HomeSettings::CancelSaveSetting)
      .operation("BackToSetting", &HomeManager::settings, &HomeSettings::BackToSetting)
      // Summary.
      .field("txthighscore", &HomeManager::summary, &HomeSummary::txthighscore)
      .field("summarytitle", &HomeManager::summary, &HomeSummary::summarytitle)
      .field("summarytitlesprites", &HomeManager::summary, &HomeSummary::summarytitlesprites)
      .field("summarytexts", &HomeManager::summary, &HomeSummary::summarytexts)
      .field("summarytext_anims", &HomeManager::summary, &HomeSummary::summarytext_anims)
      .field("btnsummaryscreen", &HomeManager::summary, &HomeSummary::btnsummaryscreen)
      .field("btnsubmit", &HomeManager::summary, &HomeSummary::btnsubmit)
      .operation("SummaryContinue", &HomeManager::summary, &HomeSummary::SummaryContinue)
      .operation("SummaryContinueAfterAds", &HomeManager::summary, &HomeSummary::SummaryContinueAfterAds)
      .operation("Backtohome", &HomeManager::summary, &HomeSummary::Backtohome)
      .operation("SubscribeBack", &HomeManager::summary, &HomeSummary::SubscribeBack)
      .operation("SubmitResult", &HomeManager::summary, &HomeSummary::SubmitResult)
      .operation("ConfirmSubmit", &HomeManager::summary, &HomeSummary::ConfirmSubmit)
      .operation("CancelSubmit", &HomeManager::summary, &HomeSummary::CancelSubmit)
      // Upgrade view.
      .field("slides", &HomeManager::upgradeview, &HomeUpgradeView::slides)
      .field("upgradesize", &HomeManager::upgradeview, &HomeUpgradeView::upgradesize)
      .field("upgradepos", &HomeManager::upgradeview, &HomeUpgradeView::upgradepos)
      .field("homesize", &HomeManager::upgradeview, &HomeUpgradeView::homesize)
      .field("homepos", &HomeManager::upgradeview, &HomeUpgradeView::homepos)
      .field("zoomspeed", &HomeManager::upgradeview, &HomeUpgradeView::zoomspeed)
      .field("zoommove", &HomeManager::upgradeview, &HomeUpgradeView::zoommove)
      .operation("OpenUpgrade", &HomeManager::OpenUpgrade)
      .operation("ResetBtnHeroes", &HomeManager::upgradeview, &HomeUpgradeView::ResetBtnHeroes)
      // The rest of the screen.
      .operation("ExitGame", &HomeManager::ExitGame)
      .operation("ConfirmExitGame", &HomeManager::ConfirmExitGame)
      .operation("CancelExitGame", &HomeManager::CancelExitGame)
      .operation("OpenChapterSelected", &HomeManager::OpenChapterSelected)
      .operation("ResetBtnChapter", &HomeManager::ResetBtnChapter)
      .operation("OpenCreditScreen", &HomeManager::OpenCreditScreen)
      .operation("ButtonClickSound", &HomeManager::ButtonClickSound)
      .operation("UnSubScribeKey", &HomeManager::UnSubScribeKey);
}

void HomeManager::onCreated() {
  // Opened straight from the command line, home makes what the title would have.
  GameManager& manager = ManagerLaunch::ensure(object().world());
  // Clears a pause left over from the previous scene: the time scale returns to 1 and ispause to
  // false.
  manager.OperationSystem(0);
  // Handlers are connected before the stored values go in. LoadSetting fills the controls without
  // notifying, so these handlers do not run while it does.
  settings.connect();
  settings.LoadSetting();
  if (Loading* loading = Loading::INSTANCE.get()) loading->setLoadingCanvesScale(cam.get());
  // The slots have to be filled before bindHome, which finds its actions through them.
  keys.fetch();
  keys.bindHome();
  if (manager.isvictory) {
    // The summary is up: nothing else until it is continued.
    keys.unbindAll();
    // The keys bound a moment ago were just released again, so no home key can open a panel over
    // the summary. The home music is skipped on this path as well.
    summary.LoadSummaryScreen();
    if (UIController* controller = uicontroller.get()) controller->InitFirstSelected(6);
  } else if (AudioManager* audio = manager.Audiomanager()) {
    audio->ChangeMusic(ShellSounds::kHomeTheme);
  }
  // The condition picks out sign 2 while the upgrade view is open. It reads openupgrade when it is
  // called, so the watch follows later changes of the view.
  startSequence(
      GamepadWatch::watch(connectcontroller, ctrsigns, [this](std::size_t sign) { return sign == 2 && openupgrade; }));
  if (UIText* coins = txtcoin.get()) coins->text = NumberFormat::plain(manager.user.totalcoin);
  // The connection is kept in a member because the callback uses this screen's summary; a quit
  // while home is up still reaches the payout.
  quitting_ = Engine::current().quitting.add([this] { summary.payOutBeforeQuit(); });
}

void HomeManager::onStart() {
  RectTransform* stage = btnstage.get();
  if (!stage) return;
  // The preference is written before the slide starts, so coming back to home in the same run
  // takes the other branch even if the slide was cut short.
  if (Prefs::getString(kIntroPref).empty()) {
    // The first visit of a run: the stage button comes in.
    Prefs::setString(kIntroPref, "y");
    upgradeview.slideTo(btnstage, btnstagehome, btnstagespeed);
  } else {
    // Later visits put the button straight at its resting x, -23 by default; y is left as the
    // scene has it.
    stage->anchoredPosition.x = btnstagehome.x;
  }
}

// Polled each frame because the window can change its full-screen state without going through the
// settings panel.
void HomeManager::onUpdate() { settings.followWindow(); }

// The actions belong to the shared navigator and outlive this screen, so the three home keys are
// switched off here. Connections still left on South and West are dropped in onDestroyed.
void HomeManager::onDeactivated() {
  keys.unbind(HomeKeys::Key::East);
  keys.enable(HomeKeys::Key::East, false);
  keys.enable(HomeKeys::Key::South, false);
  keys.enable(HomeKeys::Key::West, false);
}

void HomeManager::onDestroyed() { keys.unbindAll(); }

// Both slots go together: a confirm handler left behind by one question would also run when the
// next one is confirmed.
void HomeManager::clearDialogHandlers() {
  dialogConfirm.disconnect();
  dialogClose.disconnect();
}

// ---- exit ---------------------------------------------------------------------------

void HomeManager::ExitGame() {
  // Without the shared manager there is no dialog to ask with, so the request is dropped instead
  // of quitting unasked.
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager) return;
  clearDialogHandlers();
  manager->DiaPopup(true, "Exit Game", "Are you sure you want to quit the game ?", 1);
  // Confirm and close each get a handler, and both begin by emptying the slots, so one answer
  // cannot set off the other later.
  dialogConfirm = manager->OnEvtDiaConfirm.add([this] { ConfirmExitGame(); });
  dialogClose = manager->OnEvtDiaClose.add([this] { CancelExitGame(); });
  if (UIController* controller = uicontroller.get()) controller->InitFirstSelected(0);
}

void HomeManager::ConfirmExitGame() {
  clearDialogHandlers();
  // The engine's quitting event, subscribed to in onCreated, is where the summary settles its
  // payout; nothing is paid here.
  Engine::current().quit();
}

void HomeManager::CancelExitGame() {
  clearDialogHandlers();
  if (UIController* controller = uicontroller.get()) controller->InitFirstSelected(2);
}

// ---- the chapter door ---------------------------------------------------------------

void HomeManager::OpenChapterSelected(int active) {
  // Refused while the door is still moving or a run is starting. Without this a second tap would
  // start another door sequence over the first and schedule a second reset.
  if (!activehomebutton || startplay) return;
  const bool opening = active != 0;
  // The door stays shut for 2.5 s before it opens on the new view. The keys come back at 3.5 s,
  // one second after the opening starts, so raising this wait means raising the delay below too.
  startSequence(AnimateTranDoor(2.5f, chapterselected, opening));
  // Set at once, not when the door opens, because ResetBtnChapter reads it to choose the keys.
  openchapter = opening;
  activehomebutton = false;
  UIController* controller = uicontroller.get();
  if (opening) {
    if (controller) controller->InitFirstSelected(4);
    // South is both unbound and disabled, so it cannot start the stage selection again behind the
    // door. ResetBtnChapter switches it back on without a handler of its own.
    keys.unbind(HomeKeys::Key::South);
    keys.enable(HomeKeys::Key::South, false);
    keys.unbind(HomeKeys::Key::East);
  } else {
    if (controller) controller->InitFirstSelected(255);
    // East held CloseSelectedStage while the chapter view was up; letting go of it here keeps a
    // second press from closing again.
    keys.unbind(HomeKeys::Key::East);
  }
  keys.unbind(HomeKeys::Key::West);
  keys.enable(HomeKeys::Key::West, false);
  // Matched by the registered name; until it runs, activehomebutton stays false and the settings
  // panel refuses to open as well.
  schedule("ResetBtnChapter", 3.5f);
}

void HomeManager::ResetBtnChapter() {
  activehomebutton = true;
  // With the chapter view open, South is live but bound to nothing here, East closes the view and
  // West stays disabled. With it closed, bindHome restores the three home keys and enables them.
  if (openchapter) {
    keys.enable(HomeKeys::Key::South, true);
    keys.bind(HomeKeys::Key::East, HomeKeys::To::CloseSelectedStage);
  } else {
    keys.bindHome();
  }
}

// A coroutine that closes the door, waits, then opens it again. The handle is passed by value, so
// it lives in the coroutine across the wait and is looked up again afterwards; an object destroyed
// meanwhile is skipped.
Sequence HomeManager::AnimateTranDoor(float waittime, Handle<SceneObject> display, bool active) {
  auto play = [this](std::string_view left, std::string_view right) {
    // Entry 0 is the left half and entry 1 the right. A missing half is passed over, while the
    // door sound plays either way, once for closing and once for opening.
    if (trandoors.size() > 0 && trandoors[0]) trandoors[0]->play(left);
    if (trandoors.size() > 1 && trandoors[1]) trandoors[1]->play(right);
    ButtonClickSound(ShellSounds::kDoor);
  };
  play(Anim::kCloseDoorL, Anim::kCloseDoorR);
  co_await waitSeconds(waittime);
  play(Anim::kOpenDoorL, Anim::kOpenDoorR);
  // The view is switched in the same step that starts the opening, while the halves still cover
  // it. Switching before the wait would show the change through the closing door.
  if (SceneObject* shown = display.get()) shown->setActive(active);
}

// ---- credits, sounds, keys ----------------------------------------------------------

void HomeManager::OpenCreditScreen(int active) {
  const bool opening = active != 0;
  // Focus moves even when there is no credits object, as this comes before the check for it.
  if (UIController* controller = uicontroller.get()) controller->InitFirstSelected(opening ? 7 : 2);
  SceneObject* credits = creditscreen.get();
  if (!credits) return;
  credits->setActive(opening);
  // The high score stands under the credits' last block.
  const auto& blocks = credits->transform().children();
  // The score's place is fixed by the scene's layout: the first child of the last block. For
  // instance, with four blocks it is the first line of the fourth; blocks added after it would
  // move the target.
  if (blocks.empty()) return;
  const auto& lines = blocks.back()->children();
  if (lines.empty()) return;
  const GameManager* manager = GameManager::INSTANCE.get();
  // Refreshed on closing as well as on opening, since the function does not return early for
  // either. A first child without a text component is left alone.
  if (UIText* score = lines.front()->object().getComponent<UIText>(); score && manager)
    score->text = NumberFormat::grouped(manager->user.highscore);
}

// Silent when the manager or its audio part is absent, so callers such as the door need no check
// of their own.
void HomeManager::ButtonClickSound(int index) {
  GameManager* manager = GameManager::INSTANCE.get();
  if (AudioManager* audio = manager ? manager->Audiomanager() : nullptr) audio->PlaySoundEffect(index);
}

// Removes the handlers but leaves the actions enabled, unlike onDeactivated, which disables them.
// bindHome brings the handlers back.
void HomeManager::UnSubScribeKey() {
  keys.unbind(HomeKeys::Key::South);
  keys.unbind(HomeKeys::Key::East);
  keys.unbind(HomeKeys::Key::West);
}

} // namespace duskrun
