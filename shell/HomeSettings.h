#pragma once
// The home screen's settings panel: music and sound volumes, touch or pad controls,
// the language, and the PC's own choices (full screen, vsync, a frame cap, how far
// the camera shakes, softer flashes). Everything previews at once; closing with a
// change asks to save, confirming stores it (the panel stays open), cancelling puts
// every value back where it was saved.
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/render/DisplaySettings.h"

#include <array>
#include <cstdint>
#include <vector>

namespace duskrun {

class HomeManager;
class UIPanel;
class UISlider;
class UIText;
class UIToggle;

class HomeSettings {
public:
  // The frame caps the panel offers, in order; 0 is none.
  static constexpr std::array<int, 5> kFrameCaps{30, 60, 90, 120, 0};

  explicit HomeSettings(HomeManager& home) : home_(home) {}
  HomeSettings(const HomeSettings&) = delete;
  HomeSettings& operator=(const HomeSettings&) = delete;

  Handle<UIPanel> settingpanel;
  Handle<UISlider> musicvolumn;
  Handle<UISlider> soundvolumn;
  // [0] touch, [1] gamepad; [0] English, [1] the second language.
  std::vector<Handle<UIToggle>> enablecontrollers;
  std::vector<Handle<UIToggle>> languagestoggle;
  std::uint8_t controltype = 0;
  std::uint8_t language = 0;
  float oldsound = 0.0f;
  float oldmusic = 0.0f;
  std::uint8_t oldcontroltype = 0;
  std::uint8_t oldlanguage = 0;

  // The PC's settings: full screen and vsync toggles, the frame cap (a slider over
  // kFrameCaps with its label), the camera shake (0 to 1) and softer flashes.
  Handle<UIToggle> fullscreentoggle;
  Handle<UIToggle> vsynctoggle;
  Handle<UISlider> framecapslider;
  Handle<UIText> txtframecap;
  Handle<UISlider> shakeslider;
  Handle<UIText> txtshake;
  Handle<UIToggle> flashtoggle;
  DisplaySettings display;
  DisplaySettings olddisplay;
  float shake = 1.0f;
  float oldshake = 1.0f;
  bool flashreduction = false;
  bool oldflashreduction = false;

  // Subscribes to the panel's sliders and toggles.
  void connect();
  void LoadSetting();
  void OpenSetting();
  void CloseSetting();
  void SaveSetting();
  void ChangeMusicVolumn(float value);
  void ChangeSoundVolumn(float value);
  void ControlToggleChange(int type);
  void LanguageToggleChange(int type);
  void ConfirmSaveSetting();
  void CancelSaveSetting();
  void BackToSetting();
  // Whether anything differs from what is saved.
  bool changed() const;
  // F11 switched full screen (and kept it): the toggle and the saved copy follow.
  void followWindow();

private:
  void showToggles();
  void showDisplay();
  void applyDisplay() const;
  void askToSave(const char* body);
  HomeManager& home_;
  EventConnections controls_;
  EventConnection confirm_;
  EventConnection close_;
};

} // namespace duskrun
