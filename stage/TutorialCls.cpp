/*
 * Fills the hint panel and plays its fade animations. The live panel is reached through the static
 * INSTANCE, and each request picks a set by type, then a text list by the game's language, then a
 * hint by index. Both indices are checked before the panel is touched, so a bad request leaves it
 * as it was.
 */
#include "stage/TutorialCls.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/UIImageFrame.h"
#include "engine/ui/UIText.h"
#include "manager/GameManager.h"

namespace duskrun {

DUSKRUN_RECORD(TutorialVal) {
  type.field("t_sprite", &TutorialVal::t_sprite)
      .field("t_text", &TutorialVal::t_text)
      .field("kh_text", &TutorialVal::kh_text);
}

DUSKRUN_COMPONENT(TutorialCls) {
  type.field("tutorial_anim", &TutorialCls::tutorial_anim)
      .field("displaysprite", &TutorialCls::displaysprite)
      .field("displaytext", &TutorialCls::displaytext)
      .field("tutorialvals", &TutorialCls::tutorialvals)
      .operation("FadeOutTutorial", &TutorialCls::FadeOutTutorial);
}

void TutorialCls::onCreated() {
  // The first panel keeps the instance and a later one destroys itself, which is why onDestroyed
  // clears INSTANCE only for its owner.
  if (INSTANCE && INSTANCE.get() != this) {
    object().world().destroy(&object());
    return;
  }
  INSTANCE = handleAs<TutorialCls>();
}

void TutorialCls::onDestroyed() {
  if (INSTANCE.get() == this) INSTANCE.reset();
}

void TutorialCls::FadeInTutorial(std::uint8_t typeindex, std::uint8_t index) {
  if (typeindex >= tutorialvals.size()) {
    logWarning("tutorial: no hint set ", int(typeindex), " (the panel has ", tutorialvals.size(), ")");
    return;
  }
  const TutorialVal& set = tutorialvals[typeindex];
  const GameManager* manager = GameManager::INSTANCE.get();
  // With no game manager, the texts default to t_text.
  const bool english = !manager || manager->language == 0;
  const std::vector<std::string>& texts = english ? set.t_text : set.kh_text;
  if (index >= texts.size()) {
    logWarning("tutorial: hint set ", int(typeindex), " has no hint ", int(index));
    return;
  }
  // A hint without a picture still shows its text; the image is then left unchanged.
  if (index < set.t_sprite.size()) showFrame(displaysprite.get(), set.t_sprite[index]);
  if (UIText* text = displaytext.get()) text->text = texts[index];
  if (Animator* panel = tutorial_anim.get()) panel->play(kFadeInState);
}

void TutorialCls::FadeOutTutorial() {
  if (Animator* panel = tutorial_anim.get()) panel->play(kFadeOutState);
}

} // namespace duskrun
