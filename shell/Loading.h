#pragma once
// The persistent loading screen. This part of it owns the short full-screen colour
// flash used for hits, deaths, portals and puzzle doors; it runs on real time, so it
// also plays while the game is paused.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"

#include <optional>

namespace duskrun {

class CanvasGroup;
class UIImage;

class Loading : public Component {
public:
  static inline Handle<Loading> INSTANCE;

  // The flash panel: a canvas group with the image that takes the colour.
  Handle<CanvasGroup> fastfadePanel;
  Handle<UIImage> fastfadeImage;
  bool isfastfading = false;

  void onCreated() override;
  void onDestroyed() override;
  // Colours the flash (white at 0.8 when none is given); unless one is running, the
  // panel goes to endvalue over lerptime s and back to nothing over the same time.
  void FastFadeScreen(std::optional<Color> colo = std::nullopt, float endvalue = 0.2f, float lerptime = 0.24f);

private:
  Sequence fastFade(float endvalue, float lerptime);
};

} // namespace duskrun
