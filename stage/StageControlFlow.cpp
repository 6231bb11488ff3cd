// The stage controller's running flow: combo counter, skill cooldowns, the gamepad
// watch, the letterbox bars and victory.
#include "stage/StageControl.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "combat/SpriteAnimation.h"
#include "engine/core/Log.h"
#include "player/PlayerMotor.h"
#include "shell/AudioManager.h"
#include "shell/GameManager.h"

#include <string>

namespace duskrun {

// The state is played only when it is not already the current one, so a hit that lands during the
// animation changes the number without restarting the motion.
void StageControl::PlayerAttackCount() {
  ++atkcount;
  if (UIText* text = txtatkcount.get()) text->text = std::to_string(atkcount);
  if (Animator* animation = countanimation.get(); animation && !animation->currentState().isName("ComboCount"))
    animation->play("ComboCount");
}

// Maps skill numbers 1 to 4 to their flags. The null for other numbers is also the range check for
// CoolDownButton, which keeps a type of 0 from reaching coolDownMotor and becoming child index -1.
bool* StageControl::cooldownFlag(int type) {
  switch (type) {
  case 1: return &s1cooldown;
  case 2: return &s2cooldown;
  case 3: return &s3cooldown;
  case 4: return &s4cooldown;
  default: return nullptr;
  }
}

void StageControl::CoolDownButton(float value, int type) {
  bool* flag = cooldownFlag(type);
  if (!flag) return;
  *flag = true;
  startSequence(coolDownMotor(value, type));
}

// Fills the skill's icon from empty to full, then lowers its flag. The strip has no entry for
// button 0, so skill 3 is child 2 of the strip but entry 3 of btncontrollers. A missing icon does
// not shorten the wait, because the flag still has to come down at the right time.
Sequence StageControl::coolDownMotor(float value, int type) {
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
  // Held as a handle from here on, since the icon may be destroyed while the sequence is
  // suspended; the uses after each wait test it again.
  Handle<UIImage> fill = image;
  if (fill) fill->setFillAmount(0.0f);
  float amount = 0.0f;
  while (amount < 1.0f) {
    co_await nextFrame();
    // Each frame adds its share of the duration: with a value of 4 seconds, a frame of 0.5 seconds
    // adds 0.125, so eight frames fill the icon. A value of zero or less adds 1 at once, which
    // ends the cooldown on the next frame and avoids dividing by zero.
    amount += value > 0.0f ? Engine::current().time().deltaTime / value : 1.0f;
    if (fill) fill->setFillAmount(amount < 1.0f ? amount : 1.0f);
  }
  if (fill) fill->setFillAmount(1.0f);
  if (bool* flag = cooldownFlag(type)) *flag = false;
}

// Polls every 2 seconds for as long as the sequence runs. A list that holds just empty names
// counts as no controller, and the signs are touched only when the answer changes.
Sequence StageControl::gamepadWatch() {
  for (;;) {
    const InputSystem* input = InputSystem::current();
    bool named = false;
    if (input)
      for (const std::string& name : input->joystickNames()) named = named || !name.empty();
    if (named != connectcontroller) {
      connectcontroller = named;
      for (auto& sign : ctrsigns)
        if (sign) sign->setActive(named);
    }
    co_await waitSeconds(2.0f);
  }
}

// The running move is stopped first; otherwise two sequences would pull the same bars towards
// different targets.
void StageControl::MoveBlackPanels(Vec2 top, Vec2 bottom, float speed) {
  stopSequence(blackPanels_);
  blackPanels_ = startSequence(blackPanelMotor(top, bottom, speed));
}

Sequence StageControl::blackPanelMotor(Vec2 top, Vec2 bottom, float speed) {
  if (blackpanels.size() < 2) co_return;
  Handle<RectTransform> upper = blackpanels[0], lower = blackpanels[1];
  // Moves a point at most `step` along the straight line to its target and lands exactly on it
  // when the rest is shorter. At speed 800 and a physics step of 0.02 seconds that is 16 units, so
  // a gap of 259 closes in 17 steps. A zero gap returns the target before the division.
  auto towards = [](Vec2 from, Vec2 to, float step) {
    const Vec2 gap = to - from;
    const float distance = std::sqrt(gap.x * gap.x + gap.y * gap.y);
    return distance <= step || distance == 0.0f ? to : from + gap * (step / distance);
  };
  auto arrived = [](Vec2 a, Vec2 b) {
    const Vec2 gap = a - b;
    return gap.x * gap.x + gap.y * gap.y < 1e-10f;
  };
  while (upper && lower) {
    co_await nextStep();
    // The bars can disappear during the wait, so the loop's test has to be repeated before they
    // are used.
    if (!upper || !lower) co_return;
    const float step = speed * Engine::current().time().fixedDeltaTime;
    upper->anchoredPosition = towards(upper->anchoredPosition, top, step);
    lower->anchoredPosition = towards(lower->anchoredPosition, bottom, step);
    // Either bar arriving ends the move, as the bars always travelled together.
    if (arrived(upper->anchoredPosition, top) || arrived(lower->anchoredPosition, bottom)) co_return;
  }
}

// The caption and the sound come before the manager check, so they still play without a manager;
// stopping the music and saving the victory need one.
void StageControl::Victory() {
  isbossfight = false;
  PlayTextAnimation(1);
  EvtSoundEffect(24);
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager) return;
  if (AudioManager* audio = manager->Audiomanager()) audio->StopMusic(true);
  manager->SaveVictory(static_cast<std::uint8_t>(loadstage), playtime);
}

// Finds a caption by position: the language picks the group and `opt` the child in it, so the
// order of the children is part of the contract. Gives null when either index is out of range or
// the group is gone.
SceneObject* StageControl::caption(std::size_t language, std::uint8_t opt) const {
  if (language >= txtgroups.size()) return nullptr;
  SceneObject* group = txtgroups[language].get();
  if (!group) return nullptr;
  const auto& captions = group->transform().children();
  return opt < captions.size() ? &captions[opt]->object() : nullptr;
}

void StageControl::PlayTextAnimation(std::uint8_t opt) {
  const GameManager* manager = GameManager::INSTANCE.get();
  const std::size_t language = manager ? manager->language : 0;
  SceneObject* shown = caption(language, opt);
  // A stage without the current language's captions still shows the first language's.
  if (!shown) shown = caption(0, opt);
  if (!shown) {
    logWarning("stage: no caption ", int(opt), " to show");
  } else {
    // A caption shown again (each combat zone's) plays from its start.
    if (shown->activeSelf()) shown->setActive(false);
    shown->setActive(true);
    if (auto* frames = shown->getComponent<SpriteAnimation>()) frames->StartAnimateImage();
  }
  // Runs even when no caption was found, so the game-over buttons do not depend on the text. The
  // panel goes up at once and the buttons follow 1.2 seconds later.
  if (opt == 2) {
    schedule("EnableGameOverButton", 1.2f);
    if (blockpanel) blockpanel->setActive(true);
  }
}

void StageControl::EnableGameOverButton() {
  if (retryexitgroup) retryexitgroup->setActive(true);
}

void StageControl::EvtOptionOperation(int opt) {
  // The pause menu and its dialogs are not in the game yet: say what was asked for, so
  // the game-over buttons and the checkpoint are seen to reach here.
  logInfo("stage: option ", opt, " (", opt == 0 ? "quit" : opt == 1 ? "restart" : opt == 3 ? "save" : "other",
          ") pressed; the in-stage menus will answer it");
}

} // namespace duskrun

// ---- the boss road ---------------------------------------------------------------------

#include "combat/IBossRespawn.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"

namespace duskrun {

// Opens the boss road: the boss is created but kept inactive until PrepareBoss places it, and
// DisplayFightText later leads to StartingBossFight.
void StageControl::InitBoss() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (manager && manager->controltype == 0 && controllerObj) controllerObj->setActive(false);
  if (AudioManager* audio = manager ? manager->Audiomanager() : nullptr) audio->ChangeMusic(2);
  EvtSoundEffect(26);
  if (!bossobj && bosspref) {
    InstantiateOptions options;
    options.position = transform().position();
    if (SceneObject* boss = instantiate(object().world(), *bosspref.get(), options)) {
      bossobj = boss;
      // Cleared before the search, so a boss without the contract leaves null here; ReadyBoss and
      // StartingBossFight then skip their calls.
      resboss = nullptr;
      for (const auto& component : boss->components())
        if (auto* contract = dynamic_cast<IBossRespawn*>(component.get())) resboss = contract;
      if (resboss && bossSO) resboss->InitRespawn(*bossSO);
      boss->setActive(false);
    }
  } else if (!bosspref) {
    logWarning("stage: no boss template; the boss road runs without a boss");
  }
  EmptyPoolsForBoss();
  // The bars close in for the warning.
  MoveBlackPanels({0.0f, 1.0f}, {0.0f, -1.0f}, 800.0f);
  PlayTextAnimation(3);
  FillBossProjectilePool();
  // Set during the warning already, well before StartingBossFight, and lowered again in Victory.
  isbossfight = true;
}

void StageControl::PrepareBoss(Vec2 pos) {
  if (SceneObject* boss = bossobj.get()) {
    boss->transform().setPosition(pos);
    boss->transform().setDepth(0.0f);
    boss->setActive(true);
  }
}

void StageControl::ReadyBoss() {
  if (resboss && bossobj) resboss->ReadyBossFight();
}

void StageControl::DisplayFightText() {
  const GameManager* manager = GameManager::INSTANCE.get();
  if (SceneObject* warning = caption(manager ? manager->language : 0, 3)) warning->setActive(false);
  PlayTextAnimation(4);
  // The fight caption gets 2.8 seconds on screen before the music changes, the bars open and the
  // boss is released.
  schedule("StartingBossFight", 2.8f);
}

void StageControl::StartingBossFight() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (AudioManager* audio = manager ? manager->Audiomanager() : nullptr) {
    audio->ChangeMusic(3);
    audio->StopSoundEffect(true);
  }
  // Replaces whatever bar move is still running and sends the bars from the warning position out
  // to 260 units either way.
  MoveBlackPanels({0.0f, 260.0f}, {0.0f, -260.0f}, 800.0f);
  if (manager && manager->controltype == 0 && controllerObj) controllerObj->setActive(true);
  if (resboss && bossobj) resboss->StartBossFight();
}

} // namespace duskrun
