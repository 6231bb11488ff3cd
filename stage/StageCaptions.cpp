/*
 * Shows the stage's overlays: captions by number and language, the game-over screen and the
 * letterbox bars. It is no component itself, so its timers and sequences run on the stage
 * controller it refers to. A caption goes from lookup to restart in one call, while the bars move
 * over many steps in a sequence of which one at most is kept running.
 */
#include "stage/StageCaptions.h"

#include "combat/SpriteAnimation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "manager/GameManager.h"
#include "stage/StageControl.h"

namespace duskrun {

SceneObject* StageCaptions::caption(std::size_t language, std::uint8_t opt) const {
  // A language without a group, an empty handle and a number past the group's last child all give
  // null, so callers can try a language freely.
  if (language >= txtgroups.size()) return nullptr;
  SceneObject* group = txtgroups[language].get();
  if (!group) return nullptr;
  const auto& captions = group->transform().children();
  return opt < captions.size() ? &captions[opt]->object() : nullptr;
}

void StageCaptions::PlayTextAnimation(std::uint8_t opt) {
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
  // Outside the branch above, so a missing caption still blocks the screen and brings the buttons.
  // The name must match the operation the stage controller registers.
  if (opt == 2) {
    stage_.schedule("EnableGameOverButton", 1.2f);
    if (blockpanel) blockpanel->setActive(true);
  }
}

void StageCaptions::EnableGameOverButton() {
  if (retryexitgroup) retryexitgroup->setActive(true);
}

void StageCaptions::hideStartCaption() {
  // Both languages are hidden, whichever one is current.
  for (std::size_t language = 0; language < 2; ++language)
    if (SceneObject* start = caption(language, 0)) start->setActive(false);
}

void StageCaptions::MoveBlackPanels(Vec2 top, Vec2 bottom, float speed) {
  // The earlier move is stopped first, or two sequences would pull the bars towards different
  // places.
  stage_.stopSequence(blackPanels_);
  blackPanels_ = stage_.startSequence(blackPanelMotor(top, bottom, speed));
}

Sequence StageCaptions::blackPanelMotor(Vec2 top, Vec2 bottom, float speed) {
  if (blackpanels.size() < 2) co_return;
  Handle<RectTransform> upper = blackpanels[0], lower = blackpanels[1];
  // Compares squared lengths: 1e-10 means closer than 0.00001 units.
  auto arrived = [](Vec2 a, Vec2 b) { return (a - b).sqrLength() < 1e-10f; };
  while (upper && lower) {
    co_await nextStep();
    // Tested again after the wait, as a bar may have been destroyed meanwhile.
    if (!upper || !lower) co_return;
    // Speed is in units per second: 100 with a step of 0.02 s moves a bar 2 units.
    const float step = speed * Engine::current().time().fixedDeltaTime;
    upper->anchoredPosition = moveTowards(upper->anchoredPosition, top, step);
    lower->anchoredPosition = moveTowards(lower->anchoredPosition, bottom, step);
    // Either bar arriving ends the move, as the bars always travelled together.
    if (arrived(upper->anchoredPosition, top) || arrived(lower->anchoredPosition, bottom)) co_return;
  }
}

} // namespace duskrun
