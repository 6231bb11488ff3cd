/*
 * Keeps the hero's HUD in step with play: it dresses the icons from the hero's model, shows the
 * interact prompt, counts combo hits and runs the skill cooldowns. The class has no update of its
 * own; its timed work runs as sequences started on the owning stage. Control type 1 moves cooldown
 * display from the on-screen buttons to the compact strip, so dressing and cooldowns both check
 * the type. A cooldown raises its skill's flag at the start and lowers it when the fill completes.
 */
#include "stage/StageHud.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIImageFrame.h"
#include "engine/ui/UIText.h"
#include "manager/GameManager.h"
#include "manager/GamepadWatch.h"
#include "manager/ModelSO.h"
#include "stage/StageControl.h"

#include <string>

namespace duskrun {

// Works in one direction: other control types leave both objects as they are.
void StageHud::applyControlType(std::uint8_t controltype) {
  if (controltype != 1) return;
  if (controllerObj) controllerObj->setActive(false);
  if (smallcooldownObj) smallcooldownObj->setActive(true);
}

void StageHud::start() {
  stage_.startSequence(GamepadWatch::watch(connectcontroller, ctrsigns));
  if (!countanimation && txtatkcount) countanimation = txtatkcount->getComponent<Animator>();
}

void StageHud::DressHud(const ModelSO& model, bool onFoot) {
  showFrame(playerprofile.get(), model.profile);
  const std::vector<SpriteRef>& sprites = onFoot ? model.btncontrol_sprites : model.stage3control_sprites;
  const GameManager* manager = GameManager::INSTANCE.get();
  for (size_t i = 0; i < btncontrollers.size() && i < sprites.size(); ++i) {
    UIImage* button = btncontrollers[i].get();
    if (!button) continue;
    showFrame(button, sprites[i]);
    // Button 0 has only its own frame. For the skills the indices differ: skill 2 uses strip child
    // 1 but entry 2 of learnicons.
    if (i == 0) continue;
    // Only the first child takes the icon; the loop form also covers a button with no children.
    for (Transform* child : button->transform().children()) {
      showFrame(child->object().getComponent<UIImage>(), sprites[i]);
      break;
    }
    if (manager && manager->controltype == 1 && smallcooldownObj) {
      const auto& strip = smallcooldownObj->transform().children();
      if (i - 1 < strip.size())
        showFrame(strip[i - 1]->object().getComponent<UIImage>(), sprites[i]);
    }
    if (i < learnicons.size()) showFrame(learnicons[i].get(), sprites[i]);
  }
}

void StageHud::EnableInteractButton(bool enable, std::uint8_t index, Vec2 pos) {
  // An index past the list gives no sprite, and the prompt and button then keep the picture they
  // had.
  const SpriteRef* sprite = index < btnothersprites.size() ? &btnothersprites[index] : nullptr;
  if (SpriteRenderer* prompt = btninteract.get()) {
    prompt->object().setActive(enable);
    if (sprite) prompt->sprite = *sprite;
    prompt->transform().setPosition(pos);
    prompt->transform().setDepth(0.0f);
  }
  if (UIImage* button = otherbtn.get()) {
    button->object().setActive(enable);
    if (sprite) showFrame(button, *sprite);
  }
}

void StageHud::PlayerAttackCount() {
  ++atkcount;
  if (UIText* text = txtatkcount.get()) text->text = std::to_string(atkcount);
  if (Animator* animation = countanimation.get();
      animation && !animation->currentState().isName(kComboCountState))
    animation->play(kComboCountState);
}

bool* StageHud::cooldownFlag(int type) {
  switch (type) {
  case 1: return &s1cooldown;
  case 2: return &s2cooldown;
  case 3: return &s3cooldown;
  case 4: return &s4cooldown;
  default: return nullptr;
  }
}

void StageHud::CoolDownButton(float value, int type) {
  bool* flag = cooldownFlag(type);
  if (!flag) return;
  *flag = true;
  stage_.startSequence(coolDownMotor(value, type));
}

Sequence StageHud::coolDownMotor(float value, int type) {
  GameManager* manager = GameManager::INSTANCE.get();
  UIImage* image = nullptr;
  if (manager && manager->controltype == 1) {
    if (SceneObject* strip = smallcooldownObj.get()) {
      const auto& children = strip->transform().children();
      if (type - 1 < static_cast<int>(children.size()))
        image = children[static_cast<size_t>(type - 1)]->object().getComponent<UIImage>();
    }
  } else if (type < static_cast<int>(btncontrollers.size())) {
    image = btncontrollers[static_cast<size_t>(type)].get();
  }
  // Later frames go through this handle because the image may be gone by then; the timer runs on
  // regardless, so the flag is still cleared.
  Handle<UIImage> fill = image;
  if (fill) fill->setFillAmount(0.0f);
  float amount = 0.0f;
  while (amount < 1.0f) {
    co_await nextFrame();
    amount += value > 0.0f ? Engine::current().time().deltaTime / value : 1.0f;
    if (fill) fill->setFillAmount(amount < 1.0f ? amount : 1.0f);
  }
  if (fill) fill->setFillAmount(1.0f);
  if (bool* flag = cooldownFlag(type)) *flag = false;
}

// Returns false only while a pulse is playing. Without an animator nothing can be playing, so the
// answer is true.
bool StageHud::pulseHpBar() {
  Animator* pulse = hpbar_animation.get();
  if (pulse && pulse->currentState().isTag(kPulse)) return false;
  if (pulse) pulse->setTrigger(kPulse);
  return true;
}

} // namespace duskrun
