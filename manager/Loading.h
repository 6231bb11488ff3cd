#pragma once
// The persistent loading screen: every scene change fades to black, shows a loading
// picture with a spinning icon or a bar, loads the next scene in the background with
// activation held back, switches music and fades back in. It also owns the short
// full-screen colour flash used for hits, deaths, portals and puzzle doors. All of it
// runs on real time, so it plays while the game is paused.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"

#include "engine/anim/SpriteSheet.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace duskrun {

class CanvasGroup;
class RectTransform;
class UIImage;
struct SceneLoad;

class Loading : public Component {
public:
  static inline Handle<Loading> INSTANCE;

  Handle<SceneObject> loadingUI;
  Handle<UIImage> loadingbarframe;
  Handle<UIImage> loadingbar;
  Handle<UIImage> loadingbackground;
  // Loading pictures; entry 0 is the title picture, never chosen at random.
  std::vector<SpriteRef> backgroundList;
  bool hasloadingbar = false;
  Handle<SceneObject> loadingicon;
  // The four rings of the icon, spun at 150, 100, -150 and -100 degrees a second.
  std::vector<Handle<RectTransform>> icons;
  bool iconrun = false;
  Handle<CanvasGroup> fadePanel;
  bool ischangemusic = false;
  bool stopmusic = false;
  std::uint8_t musicchangeindex = 0;
  float unit = 100.0f;
  float loadingfillamount = 0.0f;

  // The flash panel: a canvas group with the image that takes the colour.
  Handle<CanvasGroup> fastfadePanel;
  Handle<UIImage> fastfadeImage;
  bool isfastfading = false;

  void onCreated() override;
  void onDestroyed() override;
  // Colours the flash (white at 0.8 when none is given); unless one is running, the
  // panel goes to endvalue over lerptime s and back to nothing over the same time.
  void FastFadeScreen(std::optional<Color> colo = std::nullopt, float endvalue = 0.2f, float lerptime = 0.24f);
  // A negative background picks a random picture other than the title's. One scene
  // change at a time: a second request while one runs is refused with a log line.
  void StartLoadingGame(int sceneIndex, int backgroundindex = -1, bool _hasloadingbar = false);
  bool isLoading() const { return loading_; }
  void ChangeMusicOnload(bool _stopmusic, bool _ischangemusic = false, std::uint8_t musicindex = 0);
  // The title screen's start: nothing of a previous run's loading screen is left
  // running, and the title picture is up for the first load. The arguments are not used.
  void StartIntro(int sceneIndex = 0, int backgroundIndex = 0);
  // Every scene hands over its main camera when it starts. The loading screen's
  // canvases draw over the whole view without one, so there is nothing to do.
  void setLoadingCanvesScale(const Component* camera);
  // At once opaque, interactable and blocking input.
  static void FadeIn(CanvasGroup& group);
  // Fades the group out over 2 s of real time, ending non-interactable and letting
  // input through; returns at once.
  void FadeOut(CanvasGroup& group);
  // The scene change's first step on this group (to opaque over 0.8 s of real time),
  // then the change itself.
  void SmoothFadeIn(CanvasGroup& group, int sceneIndex);
  void onUpdate() override;

private:
  Sequence fastFade(float endvalue, float lerptime);
  Sequence sceneChange(int sceneIndex, Handle<CanvasGroup> firstFade);
  Sequence fade(Handle<CanvasGroup> panel, float to, float seconds);
  Sequence fadeOutGroup(Handle<CanvasGroup> group);
  bool beginLoad(int sceneIndex, int backgroundindex, bool _hasloadingbar);
  SequenceId flash_ = 0;
  bool loading_ = false;
};

} // namespace duskrun
