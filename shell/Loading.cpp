/*
 * Runs a full-screen flash as a coroutine that raises the alpha of one canvas group and then
 * lowers it to 0. One live instance is reached through INSTANCE: the first to be created claims
 * it, and a later one destroys itself. FastFadeScreen sets the colour and starts the sequence,
 * which steps once a frame and stops if the panel disappears.
 */
#include "shell/Loading.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIImage.h"

#include <algorithm>

namespace duskrun {

DUSKRUN_COMPONENT(Loading) {
  type.field("fastfadePanel", &Loading::fastfadePanel)
      .field("fastfadeImage", &Loading::fastfadeImage)
      .field("isfastfading", &Loading::isfastfading);
}

void Loading::onCreated() {
  // A duplicate leaves before it touches INSTANCE or the panel, so the first instance keeps both.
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
  // A destroyed duplicate gets here too; without the test it would clear the handle of the live
  // instance.
  if (INSTANCE.get() == this) INSTANCE.reset();
}

void Loading::FastFadeScreen(std::optional<Color> colo, float endvalue, float lerptime) {
  // The colour is set before the running check, so a call made during the rise still recolours the
  // flash on screen.
  if (UIImage* image = fastfadeImage.get()) image->color = colo.value_or(Color{1.0f, 1.0f, 1.0f, 0.8f});
  if (isfastfading) return;
  startSequence(fastFade(endvalue, lerptime));
}

Sequence Loading::fastFade(float endvalue, float lerptime) {
  Handle<CanvasGroup> panel = fastfadePanel;
  if (!panel) co_return;
  isfastfading = true;
  // The rise starts from the alpha found here. From 0 to 0.2 over 0.24 s, the panel stands at 0.1
  // after 0.12 s.
  const float start = panel->alpha;
  // With a lerptime of 0 or less neither loop runs, and the alpha stays as it was.
  for (float t = 0.0f; t < lerptime;) {
    co_await nextFrame();
    if (!panel) co_return;
    t += Engine::current().time().unscaledDeltaTime;
    panel->alpha = start + (endvalue - start) * std::clamp(lerptime > 0.0f ? t / lerptime : 1.0f, 0.0f, 1.0f);
  }
  isfastfading = false;
  const float top = panel->alpha;
  for (float t = 0.0f; t < lerptime;) {
    co_await nextFrame();
    if (!panel) co_return;
    t += Engine::current().time().unscaledDeltaTime;
    panel->alpha = top * (1.0f - std::clamp(lerptime > 0.0f ? t / lerptime : 1.0f, 0.0f, 1.0f));
  }
}

} // namespace duskrun
