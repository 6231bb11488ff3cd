#include "shell/Intro.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputAction.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/RewardedAds.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIText.h"
#include "manager/AudioManager.h"
#include "manager/ChangeLanguage.h"
#include "manager/CustomNavigator.h"
#include "manager/GameManager.h"
#include "manager/Loading.h"
#include "shell/ManagerLaunch.h"
#include "shell/ShellScenes.h"
#include "shell/ShellSounds.h"

#include <algorithm>

namespace duskrun {

DUSKRUN_COMPONENT(Intro) {
  type.field("txtpress", &Intro::txtpress)
      .field("logo", &Intro::logo)
      .field("isprocess", &Intro::isprocess)
      .field("changeLanguage", &Intro::changeLanguage)
      .field("logotarget", &Intro::logotarget)
      .field("logoinspeed", &Intro::logoinspeed)
      .field("logoexit", &Intro::logoexit)
      .field("logoexitspeed", &Intro::logoexitspeed)
      .field("startdelay", &Intro::startdelay)
      .field("blinkduration", &Intro::blinkduration)
      .operation("PressToStart", &Intro::PressToStart)
      .operation("BindStart", &Intro::BindStart);
}

namespace {

InputAction* startAction() {
  GameManager* manager = GameManager::INSTANCE.get();
  CustomNavigator* nav = manager ? manager->cnav.get() : nullptr;
  return nav && nav->controlinput ? nav->controlinput->UI.PressToStart : nullptr;
}

} // namespace

void Intro::onStart() {
  // The manager reads the save before the title reads its settings from it: on a first
  // start there is nothing to read until the manager has written the defaults.
  GameManager& manager = ManagerLaunch::ensure(object().world());
  manager.startUp();
  if (Loading* loading = Loading::INSTANCE.get()) loading->StartIntro(0, 0);
  Prefs::setString("intro", "");
  const std::uint8_t language = ManagerLaunch::applySettings(manager);
  if (ChangeLanguage* texts = changeLanguage.get()) texts->TriggerChange(language);
  if (UIText* prompt = txtpress.get())
    if (SceneObject* parent = prompt->object().parent()) parent->setActive(false);
  startSequence(logoIn());
  if (AudioManager* audio = manager.Audiomanager()) audio->ChangeMusic(ShellSounds::kTitleTheme);
  schedule("BindStart", startdelay);
}

void Intro::BindStart() {
  ready_ = true;
  InputAction* action = startAction();
  if (!action) {
    logWarning("title: no \"PressToStart\" action; the title cannot be left by a key");
    return;
  }
  action->enable();
  start_ = action->started.add([this](const InputActionContext&) { PressToStart(); });
}

void Intro::onDeactivated() { start_.disconnect(); }

Sequence Intro::logoIn() {
  Handle<SceneObject> mark = logo;
  if (!mark) co_return;
  const float to = logotarget - 0.01f;
  for (;;) {
    const Vec2 s = mark->transform().localScale();
    if (!(s.x > logotarget && s.y > logotarget)) break;
    const float k = clamp01(Engine::current().time().deltaTime * logoinspeed);
    mark->transform().setLocalScale({s.x + (to - s.x) * k, s.y + (to - s.y) * k});
    co_await nextFrame();
    if (!mark) co_return;
  }
  // It rests on its own scale exactly, where its art pixels are whole.
  mark->transform().setLocalScale({logotarget, logotarget});
  if (Loading* loading = Loading::INSTANCE.get()) loading->FastFadeScreen(std::nullopt, 0.2f, 0.15f);
  if (UIText* prompt = txtpress.get())
    if (SceneObject* parent = prompt->object().parent()) parent->setActive(true);
  startSequence(blink());
}

Sequence Intro::blink() {
  Handle<UIText> prompt = txtpress;
  bool fading = true;
  float t = 0.0f;
  for (;;) {
    if (!prompt) co_return;
    // A long frame may carry t past the turn; it turns there rather than stalling.
    const float k = clamp01(t / std::max(blinkduration, 1e-3f));
    const float alpha = fading ? 1.0f - k : k;
    prompt->color.a = alpha;
    if ((fading ? alpha <= 0.1f : alpha >= 0.9f) || k >= 1.0f) {
      t = 0.0f;
      fading = !fading;
    }
    co_await nextFrame();
    // Real time: the prompt blinks at one pace whatever the game's speed.
    t += Engine::current().time().unscaledDeltaTime;
  }
}

float Intro::promptAlpha() const {
  const UIText* prompt = txtpress.get();
  return prompt ? prompt->color.a : 0.0f;
}

void Intro::PressToStart() {
  // A tap on the title counts once the start is taken, as the key does.
  if (!ready_) return;
  GameManager* manager = GameManager::INSTANCE.get();
  // Only a build that can show advertisements needs the network to start: an offline
  // player still reaches a single-player game.
  if (manager && RewardedAds::hasProvider() && !manager->CheckConnection([this] { PressToStart(); })) {
    if (UISystem* ui = UISystem::current())
      if (SceneObject* single = manager->dialoguefirstselected2.get())
        ui->setSelected(single->getComponent<Selectable>());
    return;
  }
  if (isprocess) return;
  isprocess = true;
  start_.disconnect();
  if (manager && manager->isDialogOpen()) manager->DiaPopup(false);
  Loading* loading = Loading::INSTANCE.get();
  if (loading) loading->FastFadeScreen(std::nullopt, 0.2f, 0.15f);
  if (UIText* prompt = txtpress.get())
    if (SceneObject* parent = prompt->object().parent()) parent->setActive(false);
  startSequence(logoOut());
  if (loading) loading->StartLoadingGame(ShellScenes::kHome, 0);
  if (AudioManager* audio = manager ? manager->Audiomanager() : nullptr) audio->PlaySoundEffect(ShellSounds::kStart);
}

Sequence Intro::logoOut() {
  Handle<SceneObject> mark = logo;
  const float to = logoexit + 0.01f;
  while (mark) {
    const Vec2 s = mark->transform().localScale();
    if (!(s.x < logoexit && s.y < logoexit)) break;
    const float step = Engine::current().time().deltaTime * logoexitspeed;
    auto towards = [&](float v) { return v + std::clamp(to - v, -step, step); };
    mark->transform().setLocalScale({towards(s.x), towards(s.y)});
    co_await nextFrame();
  }
}

} // namespace duskrun
