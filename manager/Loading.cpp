/*
 * Covers scene changes with a loading screen and draws short full-screen flashes. StartLoadingGame
 * and SmoothFadeIn both pass through beginLoad, which admits one change at a time, and then run
 * sceneChange, which fades, waits, loads, activates and lifts the panel. ChangeMusicOnload stores
 * music choices that sceneChange picks up. Fades run on unscaled time, so they also work while the
 * game is paused.
 */
#include "manager/Loading.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "manager/AccessSettings.h"
#include "manager/AudioManager.h"
#include "manager/GameManager.h"
#include "engine/ui/UIImageFrame.h"

#include <algorithm>

namespace duskrun {

DUSKRUN_COMPONENT(Loading) {
  type.field("loadingUI", &Loading::loadingUI)
      .field("loadingbarframe", &Loading::loadingbarframe)
      .field("loadingbar", &Loading::loadingbar)
      .field("loadingbackground", &Loading::loadingbackground)
      .field("backgroundList", &Loading::backgroundList)
      .field("hasloadingbar", &Loading::hasloadingbar)
      .field("loadingicon", &Loading::loadingicon)
      .field("icons", &Loading::icons)
      .field("iconrun", &Loading::iconrun)
      .field("fadePanel", &Loading::fadePanel)
      .field("unit", &Loading::unit)
      .field("loadingfillamount", &Loading::loadingfillamount)
      .field("fastfadePanel", &Loading::fastfadePanel)
      .field("fastfadeImage", &Loading::fastfadeImage)
      .field("isfastfading", &Loading::isfastfading);
}

void Loading::onCreated() {
  if (INSTANCE && INSTANCE.get() != this) {
    object().world().destroy(&object());
    return;
  }
  INSTANCE = handleAs<Loading>();
  if (CanvasGroup* panel = fastfadePanel.get()) {
    panel->alpha = 0.0f;
    panel->interactable = false;
    panel->blocksRaycasts = false;
  }
}

void Loading::onDestroyed() {
  // A duplicate being destroyed must not clear the handle of the instance that stays.
  if (INSTANCE.get() == this) INSTANCE.reset();
}

void Loading::FastFadeScreen(std::optional<Color> colo, float endvalue, float lerptime) {
  if (UIImage* image = fastfadeImage.get()) image->color = colo.value_or(Color{1.0f, 1.0f, 1.0f, 0.8f});
  // A request during the rise only recolours the flash in progress; its strength and length are
  // dropped.
  if (isfastfading) return;
  // The access settings may change both values before the flash starts.
  const AccessSettings::Flash flash = AccessSettings::softened(endvalue, lerptime);
  flash_ = startSequence(fastFade(flash.endvalue, flash.lerptime));
}

Sequence Loading::fastFade(float endvalue, float lerptime) {
  Handle<CanvasGroup> panel = fastfadePanel;
  if (!panel) co_return;
  isfastfading = true;
  const float start = panel->alpha;
  for (float t = 0.0f; t < lerptime;) {
    co_await nextFrame();
    // The panel can be destroyed while the sequence is suspended, so the handle is tested after
    // each wait.
    if (!panel) co_return;
    t += Engine::current().time().unscaledDeltaTime;
    // From 0 to 0.8 over 0.2 s, t = 0.05 gives 0.8 * 0.25 = 0.2. The clamp makes a late last frame
    // land on endvalue exactly.
    panel->alpha = start + (endvalue - start) * std::clamp(lerptime > 0.0f ? t / lerptime : 1.0f, 0.0f, 1.0f);
  }
  isfastfading = false;
  // The fall starts from the alpha actually reached and takes as long again as the rise.
  const float top = panel->alpha;
  for (float t = 0.0f; t < lerptime;) {
    co_await nextFrame();
    if (!panel) co_return;
    t += Engine::current().time().unscaledDeltaTime;
    panel->alpha = top * (1.0f - std::clamp(lerptime > 0.0f ? t / lerptime : 1.0f, 0.0f, 1.0f));
  }
}

} // namespace duskrun

namespace duskrun {

// Takes effect inside sceneChange, so call it before starting the load. The music change is used
// once and then cleared, while stopmusic keeps its value until set again.
void Loading::ChangeMusicOnload(bool _stopmusic, bool _ischangemusic, std::uint8_t musicindex) {
  stopmusic = _stopmusic;
  ischangemusic = _ischangemusic;
  musicchangeindex = musicindex;
}

void Loading::FadeIn(CanvasGroup& group) {
  // Opaque and taking input at once; the gradual version is fade().
  group.alpha = 1.0f;
  group.interactable = true;
  group.blocksRaycasts = true;
}

void Loading::onUpdate() {
  if (!iconrun) return;
  static constexpr float kSpeeds[] = {150.0f, 100.0f, -150.0f, -100.0f};
  const float dt = Engine::current().time().unscaledDeltaTime;
  // The limit of 4 matches kSpeeds; further icons stand still. At dt = 0.02 the first ring turns
  // by 150 * 0.02 = 3, and negative speeds turn the other way.
  for (size_t i = 0; i < icons.size() && i < 4; ++i)
    if (RectTransform* ring = icons[i].get())
      ring->transform().setLocalRotation(ring->transform().localRotation() + dt * kSpeeds[i]);
}

bool Loading::beginLoad(int sceneIndex, int backgroundindex, bool _hasloadingbar) {
  // loading_ stays set until sceneChange ends, so two changes never run over the same panels.
  if (loading_) {
    logWarning("loading screen: scene ", sceneIndex, " asked for while another scene loads; ignored");
    return false;
  }
  loading_ = true;
  hasloadingbar = _hasloadingbar;
  // A negative index asks for a random picture. Entry 0, which StartIntro shows, is left out of
  // the draw; with fewer than two pictures the current one stays.
  if (backgroundindex < 0 && backgroundList.size() > 1)
    backgroundindex = Engine::current().random().range(1, static_cast<int>(backgroundList.size()));
  if (backgroundindex >= 0 && backgroundindex < static_cast<int>(backgroundList.size()))
    showFrame(loadingbackground.get(), backgroundList[static_cast<size_t>(backgroundindex)]);
  return true;
}

void Loading::StartLoadingGame(int sceneIndex, int backgroundindex, bool _hasloadingbar) {
  if (beginLoad(sceneIndex, backgroundindex, _hasloadingbar)) startSequence(sceneChange(sceneIndex, fadePanel));
}

void Loading::SmoothFadeIn(CanvasGroup& group, int sceneIndex) {
  // The caller's own group does the first fade instead of fadePanel, passed as a handle because it
  // may go away with its scene.
  if (beginLoad(sceneIndex, -1, false)) startSequence(sceneChange(sceneIndex, group.handleAs<CanvasGroup>()));
}

void Loading::StartIntro(int sceneIndex, int backgroundIndex) {
  (void)sceneIndex;
  (void)backgroundIndex;
  // The title reached through the loading screen lets that change lift its panel.
  if (loading_) {
    // Only the flash is stopped here. Stopping everything would end sceneChange before it lifts
    // the panel and clears loading_, and later loads would be refused.
    stopSequence(flash_);
  } else {
    stopAllSequences();
    iconrun = false;
  }
  isfastfading = false;
  hasloadingbar = false;
  if (!backgroundList.empty()) showFrame(loadingbackground.get(), backgroundList[0]);
}

void Loading::setLoadingCanvesScale(const Component* camera) { (void)camera; }

void Loading::FadeOut(CanvasGroup& group) { startSequence(fadeOutGroup(group.handleAs<CanvasGroup>())); }

Sequence Loading::fadeOutGroup(Handle<CanvasGroup> group) {
  // Input is released only after the two-second fade has finished.
  co_await fade(group, 0.0f, 2.0f);
  if (CanvasGroup* g = group.get()) {
    g->interactable = false;
    g->blocksRaycasts = false;
  }
}

Sequence Loading::fade(Handle<CanvasGroup> panel, float to, float seconds) {
  if (!panel) co_return;
  const float start = panel->alpha;
  for (float t = 0.0f; t < seconds;) {
    co_await endOfFrame();
    if (!panel) co_return;
    t += Engine::current().time().unscaledDeltaTime;
    // From 1 to 0 over 2 s, t = 0.5 gives 1 + 0.25 * (0 - 1) = 0.75.
    panel->alpha = start + std::clamp(seconds > 0.0f ? t / seconds : 1.0f, 0.0f, 1.0f) * (to - start);
    co_await nextFrame();
  }
}

Sequence Loading::sceneChange(int sceneIndex, Handle<CanvasGroup> firstFade) {
  // 1. The scene fades out under a panel that takes every touch.
  if (CanvasGroup* panel = firstFade.get()) {
    // Input is blocked before the fade begins, so nothing in the old scene can be pressed during
    // it.
    panel->interactable = true;
    panel->blocksRaycasts = true;
  }
  co_await fade(firstFade, 1.0f, 0.8f);
  // 2. The loading picture comes up behind a black panel; a running flash ends where it is.
  if (SceneObject* ui = loadingUI.get()) ui->setActive(true);
  if (CanvasGroup* panel = fadePanel.get()) FadeIn(*panel);
  stopSequence(flash_);
  // The stopped flash can no longer clear this itself, and while it is set FastFadeScreen starts
  // no new flash.
  isfastfading = false;
  // 3. The bar or the icon, and the music of the next scene.
  if (UIImage* frame = loadingbarframe.get()) frame->object().setActive(hasloadingbar);
  if (SceneObject* icon = loadingicon.get()) icon->setActive(!hasloadingbar);
  GameManager* manager = GameManager::INSTANCE.get();
  AudioManager* audio = manager ? manager->Audiomanager() : nullptr;
  if (stopmusic && audio) audio->StopMusic(true);
  if (!hasloadingbar) {
    iconrun = true;
    co_await waitRealSeconds(3.0f);
  } else {
    for (int i = 0; i <= 100; ++i) {
      // The bar is timed, not measured: it fills before the load starts, in 101 steps of 0.03 s,
      // about as long as the icon's 3 s. With a unit of 100, step 50 gives 0.5.
      loadingfillamount = static_cast<float>(i) / unit;
      co_await waitRealSeconds(0.03f);
      if (UIImage* bar = loadingbar.get()) bar->setFillAmount(loadingfillamount);
    }
  }
  // 4. The scene loads with activation held back until the panel starts to lift.
  std::shared_ptr<SceneLoad> load = Engine::current().scenes().loadSceneAsync(sceneIndex);
  if (!load) {
    // No load was started, so the guard is released for the next request.
    iconrun = false;
    loading_ = false;
    co_return;
  }
  // While activation is held back the wait ends at 0.9 progress, not 1; a failed load ends it too.
  load->allowSceneActivation = false;
  while (load->progress < 0.9f && !load->failed) co_await nextFrame();
  co_await waitRealSeconds(1.0f);
  iconrun = false;
  // A scene left while paused has time scale 0, and the next one would start frozen.
  Engine::current().time().timeScale = 1.0f;
  load->allowSceneActivation = true;
  loadingfillamount = 0.0f;
  if (UIImage* bar = loadingbar.get()) bar->setFillAmount(0.0f);
  if (SceneObject* ui = loadingUI.get()) ui->setActive(false);
  if (ischangemusic && audio) {
    // The new music begins as the panel starts to lift; a bad index is logged by AudioManager and
    // starts nothing.
    audio->ChangeMusic(musicchangeindex);
    ischangemusic = false;
  }
  if (CanvasGroup* panel = fadePanel.get()) panel->alpha = 1.0f;
  co_await fade(fadePanel, 0.0f, 2.0f);
  if (CanvasGroup* panel = fadePanel.get()) {
    panel->interactable = false;
    panel->blocksRaycasts = false;
  }
  // Cleared only after the lift, so StartIntro still sees a change in progress while the panel
  // fades.
  loading_ = false;
}

} // namespace duskrun
