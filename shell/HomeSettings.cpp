/*
 * Backs the settings panel: it previews changes as the player makes them and then stores them or
 * puts them back. Each value has a current copy and an old one, and LoadSetting makes the two
 * equal. changed() compares them, ConfirmSaveSetting stores the current ones and loads again, and
 * CancelSaveSetting restores the old ones. Volume, display, shake and flash take effect at once,
 * while control type and language reach the game through LoadSetting after a save. Controls are
 * updated without notifying, so showing a value does not count as the player changing it.
 */
#include "shell/HomeSettings.h"

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIToggle.h"
#include "manager/AccessSettings.h"
#include "manager/AudioManager.h"
#include "manager/ChangeLanguage.h"
#include "manager/GameManager.h"
#include "save/SaveLoadHandler.h"
#include "shell/HomeManager.h"
#include "shell/ShellSounds.h"
#include "shell/UIController.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace duskrun {
namespace {

AudioManager* audio() {
  GameManager* manager = GameManager::INSTANCE.get();
  return manager ? manager->Audiomanager() : nullptr;
}

int capIndex(int frameCap) {
  // An exact match is looked for first. The second search takes the first larger entry, which is
  // the nearest one only while the list before its last entry runs upwards.
  for (std::size_t i = 0; i < HomeSettings::kFrameCaps.size(); ++i)
    if (HomeSettings::kFrameCaps[i] == frameCap) return static_cast<int>(i);
  // A cap set by hand elsewhere shows as the nearest offered one above it.
  for (std::size_t i = 0; i + 1 < HomeSettings::kFrameCaps.size(); ++i)
    if (frameCap > 0 && frameCap < HomeSettings::kFrameCaps[i]) return static_cast<int>(i);
  // Reached by a cap of 0 or less that is not in the list, and by one that no entry before the
  // last exceeds.
  return static_cast<int>(HomeSettings::kFrameCaps.size()) - 1;
}

// Two toggles that work as one choice: turning one on turns the other off, and the
// one that is on stays on when clicked again.
void showChoice(std::vector<Handle<UIToggle>>& toggles, std::uint8_t value) {
  // A value other than 0 or 1 has no toggle to stand for it, so both stay as they are.
  if (value > 1) return;
  for (std::size_t i = 0; i < toggles.size() && i < 2; ++i)
    if (UIToggle* t = toggles[i].get()) t->setIsOnWithoutNotify(i == value);
}

} // namespace

void HomeSettings::connect() {
  // Drops the earlier connections, so connecting again does not run a handler twice for one
  // change.
  controls_.clear();
  if (UISlider* s = musicvolumn.get()) controls_.add(s->onValueChanged.add([this](float v) { ChangeMusicVolumn(v); }));
  if (UISlider* s = soundvolumn.get()) controls_.add(s->onValueChanged.add([this](float v) { ChangeSoundVolumn(v); }));
  for (std::size_t i = 0; i < enablecontrollers.size() && i < 2; ++i)
    if (UIToggle* t = enablecontrollers[i].get())
      controls_.add(t->onValueChanged.add([this, i](bool on) {
        // Clicking toggle 1 while 0 is on sets the type to 1, and showChoice turns 0 off. Clicking
        // 1 again arrives with on false: the type stays 1 and showChoice turns the toggle back on.
        if (on) ControlToggleChange(static_cast<int>(i));
        showChoice(enablecontrollers, controltype);
      }));
  for (std::size_t i = 0; i < languagestoggle.size() && i < 2; ++i)
    if (UIToggle* t = languagestoggle[i].get())
      controls_.add(t->onValueChanged.add([this, i](bool on) {
        if (on) LanguageToggleChange(static_cast<int>(i));
        showChoice(languagestoggle, language);
      }));
  if (UIToggle* t = fullscreentoggle.get())
    controls_.add(t->onValueChanged.add([this](bool on) {
      display.fullscreen = on;
      applyDisplay();
    }));
  if (UIToggle* t = vsynctoggle.get())
    controls_.add(t->onValueChanged.add([this](bool on) {
      display.vsync = on;
      applyDisplay();
    }));
  if (UISlider* s = framecapslider.get())
    controls_.add(s->onValueChanged.add([this](float v) {
      // The slider carries a position in the list, not a frame rate. A value of 1.6 rounds to
      // index 2; the clamp keeps the result inside the list before it is used as an index.
      const int i = std::clamp(static_cast<int>(std::lround(v)), 0, static_cast<int>(kFrameCaps.size()) - 1);
      display.frameCap = kFrameCaps[static_cast<std::size_t>(i)];
      applyDisplay();
      showDisplay();
    }));
  if (UISlider* s = shakeslider.get())
    controls_.add(s->onValueChanged.add([this](float v) {
      shake = std::clamp(v, 0.0f, 1.0f);
      AccessSettings::setShake(shake);
      showDisplay();
    }));
  if (UIToggle* t = flashtoggle.get())
    controls_.add(t->onValueChanged.add([this](bool on) {
      flashreduction = on;
      AccessSettings::setFlashReduction(on);
    }));
}

void HomeSettings::LoadSetting() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager) return;
  // Also run after a successful save, so the old values come from what the file now holds and not
  // from the panel.
  const mSetting setting = manager->Savehandler().LoadSetting();
  if (UISlider* s = musicvolumn.get()) s->setValueWithoutNotify(setting.music);
  if (UISlider* s = soundvolumn.get()) s->setValueWithoutNotify(setting.sound);
  // The sliders were set without notifying, so the volumes have to be passed on here: channel 0 is
  // music, 1 is sound.
  if (AudioManager* a = audio()) {
    a->ChangeVolumn(0, setting.music);
    a->ChangeVolumn(1, setting.sound);
  }
  oldmusic = setting.music;
  oldsound = setting.sound;
  controltype = oldcontroltype = setting.controltype;
  language = oldlanguage = setting.language;
  manager->controltype = setting.controltype;
  manager->setLanguage(setting.language);
  if (ChangeLanguage* texts = home_.changeLanguage.get()) texts->TriggerChange(setting.language);
  showToggles();
  // The PC's settings as they are in use (F11 may have changed full screen since).
  AccessSettings::load();
  shake = oldshake = AccessSettings::shake();
  flashreduction = oldflashreduction = AccessSettings::flashReduction();
  // The renderer's own settings win over the stored ones because they describe the window as it is
  // now; the stored ones serve when no renderer is running.
  if (const RenderSystem* render = RenderSystem::current())
    display = render->settings();
  else
    display = DisplaySettings::load(90);
  olddisplay = display;
  showDisplay();
}

void HomeSettings::showToggles() {
  showChoice(enablecontrollers, controltype);
  showChoice(languagestoggle, language);
}

void HomeSettings::showDisplay() {
  if (UIToggle* t = fullscreentoggle.get()) t->setIsOnWithoutNotify(display.fullscreen);
  if (UIToggle* t = vsynctoggle.get()) t->setIsOnWithoutNotify(display.vsync);
  if (UISlider* s = framecapslider.get()) s->setValueWithoutNotify(static_cast<float>(capIndex(display.frameCap)));
  // A cap of 0 or less has no number to show and appears as "--".
  if (UIText* t = txtframecap.get()) t->text = display.frameCap > 0 ? std::to_string(display.frameCap) : "--";
  if (UISlider* s = shakeslider.get()) s->setValueWithoutNotify(shake);
  // Shake is kept from 0 to 1 and shown as a rounded percentage: 0.456 becomes "46%".
  if (UIText* t = txtshake.get()) t->text = std::to_string(static_cast<int>(std::lround(shake * 100.0f))) + "%";
  if (UIToggle* t = flashtoggle.get()) t->setIsOnWithoutNotify(flashreduction);
}

void HomeSettings::applyDisplay() const {
  if (RenderSystem* render = RenderSystem::current()) render->setSettings(display);
}

void HomeSettings::followWindow() {
  const RenderSystem* render = RenderSystem::current();
  // Changes made in the panel are sent to the renderer by applyDisplay, so a difference here means
  // that the window was switched from elsewhere.
  if (!render || render->settings().fullscreen == display.fullscreen) return;
  // F11 keeps its choice at once; so does the panel.
  display.fullscreen = olddisplay.fullscreen = render->settings().fullscreen;
  showDisplay();
}

void HomeSettings::ChangeMusicVolumn(float value) {
  if (AudioManager* a = audio()) a->ChangeVolumn(0, value);
}

void HomeSettings::ChangeSoundVolumn(float value) {
  if (AudioManager* a = audio()) a->ChangeVolumn(1, value);
}

void HomeSettings::ControlToggleChange(int type) {
  if (type == 0 || type == 1) controltype = static_cast<std::uint8_t>(type);
}

void HomeSettings::LanguageToggleChange(int type) {
  if (type == 0 || type == 1) language = static_cast<std::uint8_t>(type);
}

bool HomeSettings::changed() const {
  // A slider that is not assigned falls back to its old value and so does not count as changed.
  // The comparison is exact, so a small nudge is enough to bring up the question.
  const float music = musicvolumn ? musicvolumn->value() : oldmusic;
  const float sound = soundvolumn ? soundvolumn->value() : oldsound;
  return music != oldmusic || sound != oldsound || controltype != oldcontroltype || language != oldlanguage ||
         display.fullscreen != olddisplay.fullscreen || display.vsync != olddisplay.vsync ||
         display.frameCap != olddisplay.frameCap || shake != oldshake || flashreduction != oldflashreduction;
}

void HomeSettings::OpenSetting() {
  // Stays shut while the chapter door is moving, since the delayed key reset would otherwise bind
  // the home keys under the open panel.
  if (!home_.activehomebutton) return;
  home_.keys.enable(HomeKeys::Key::East, false);
  home_.keys.enable(HomeKeys::Key::West, false);
  // South loses its handler, while East and West are disabled with theirs kept. CloseSetting
  // therefore enables those two and binds South anew.
  home_.keys.unbind(HomeKeys::Key::South);
  if (UIPanel* panel = settingpanel.get()) panel->setOpen(true);
}

void HomeSettings::CloseSetting() {
  // The panel stays open while the question is up. Either answer returns to the panel, and a
  // second close goes through once nothing differs from the old values.
  if (changed()) {
    askToSave("Do you want to change the setting ?");
    return;
  }
  home_.keys.enable(HomeKeys::Key::East, true);
  home_.keys.enable(HomeKeys::Key::West, true);
  home_.keys.bind(HomeKeys::Key::South, HomeKeys::To::SelectedStage);
  if (UIController* controller = home_.uicontroller.get()) controller->InitFirstSelected(255);
  if (UIPanel* panel = settingpanel.get()) panel->setOpen(false);
}

void HomeSettings::SaveSetting() { askToSave("Save change setting ?"); }

void HomeSettings::askToSave(const char* body) {
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager) return;
  // The slots are shared with the exit question, whose handlers must not answer this one.
  home_.clearDialogHandlers();
  manager->DiaPopup(true, "Save Setting", body, 1);
  home_.dialogConfirm = manager->OnEvtDiaConfirm.add([this] { ConfirmSaveSetting(); });
  home_.dialogClose = manager->OnEvtDiaClose.add([this] { CancelSaveSetting(); });
  if (UIController* controller = home_.uicontroller.get()) controller->InitFirstSelected(0);
}

void HomeSettings::ConfirmSaveSetting() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager) return;
  const float music = musicvolumn ? musicvolumn->value() : oldmusic;
  const float sound = soundvolumn ? soundvolumn->value() : oldsound;
  // Saving ends before the popup is built, so the waiting text and the result are handed over
  // together.
  const bool saved = manager->Savehandler().SaveSetting(music, sound, controltype, language);
  manager->DiaPopup(true, "Saving", "Please wait...", 3, "Close", saved ? "Save complete !" : "Save failed !");
  if (saved) {
    // The PC's settings are the preferences' to keep, beside the save.
    display.save();
    AccessSettings::save();
    // Comes after the two stores because it loads the access settings again. It also makes the old
    // values equal to the saved ones, so the panel can close without asking.
    LoadSetting();
  } else {
    // Nothing stored: what the player chose stays in use and still counts as a change.
    logWarning("settings: the save file did not take the new settings; they stay in use until the game closes");
  }
  if (AudioManager* a = audio()) a->PlaySoundEffect(ShellSounds::kConfirm);
  // CancelSaveSetting still sits in the close slot. Left there, closing the result message after a
  // failed save would throw away the player's choices.
  home_.clearDialogHandlers();
  home_.dialogClose = manager->OnEvtDiaClose.add([this] { BackToSetting(); });
  if (UIController* controller = home_.uicontroller.get()) controller->InitFirstSelected(1);
}

void HomeSettings::CancelSaveSetting() {
  if (UISlider* s = musicvolumn.get()) s->setValueWithoutNotify(oldmusic);
  if (UISlider* s = soundvolumn.get()) s->setValueWithoutNotify(oldsound);
  if (AudioManager* a = audio()) {
    // The sliders moved silently, so the previewed volumes are put back by hand.
    a->ChangeVolumn(0, oldmusic);
    a->ChangeVolumn(1, oldsound);
  }
  controltype = oldcontroltype;
  language = oldlanguage;
  if (GameManager* manager = GameManager::INSTANCE.get()) {
    manager->controltype = oldcontroltype;
    manager->setLanguage(oldlanguage);
  }
  display = olddisplay;
  // Display changes were live during the preview, so restoring the fields alone would leave the
  // window as the player had tried it.
  applyDisplay();
  shake = oldshake;
  flashreduction = oldflashreduction;
  AccessSettings::setShake(shake);
  AccessSettings::setFlashReduction(flashreduction);
  home_.clearDialogHandlers();
  if (UIController* controller = home_.uicontroller.get()) controller->InitFirstSelected(2);
  // Redrawn last, when the fields hold the old values again. The panel itself stays open.
  showToggles();
  showDisplay();
}

// Closes just the result message: values and keys are untouched, and focus goes where cancelling
// sends it.
void HomeSettings::BackToSetting() {
  home_.clearDialogHandlers();
  if (UIController* controller = home_.uicontroller.get()) controller->InitFirstSelected(2);
}

} // namespace duskrun
