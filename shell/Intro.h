#pragma once
// The title screen: on its first frame it starts the game manager, applies the saved
// volumes and language, slams the logo in, flashes, and blinks the start prompt;
// 1.5 s in, the start press is taken. A press loads home (through the loading screen's
// title picture) while the logo flies out at the camera.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"

namespace duskrun {

class ChangeLanguage;
class UIText;

class Intro : public Component {
public:
  // The blinking prompt; its parent is what is shown and hidden.
  Handle<UIText> txtpress;
  Handle<SceneObject> logo;
  // The start was pressed (and taken): it happens once.
  bool isprocess = false;
  Handle<ChangeLanguage> changeLanguage;

  // The logo comes in from its scene scale to this one at this rate (a share of the
  // way each second), and leaves towards `logoexit` at `logoexitspeed` a second.
  float logotarget = 0.064f;
  float logoinspeed = 8.5f;
  float logoexit = 10.9f;
  float logoexitspeed = 4.0f;
  // How long the title plays before a press is taken.
  float startdelay = 1.5f;
  // The prompt's blink: seconds of one fade out or in.
  float blinkduration = 1.0f;

  void onStart() override;
  void onDeactivated() override;

  void PressToStart();
  void BindStart();
  // The prompt's alpha, read by tests and dumps.
  float promptAlpha() const;

private:
  Sequence logoIn();
  Sequence logoOut();
  Sequence blink();
  EventConnection start_;
  bool ready_ = false;
};

} // namespace duskrun
