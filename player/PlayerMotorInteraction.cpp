// What the hero offers the interact button: the checkpoint's save, the drop through a
// one-way platform. An offer shows the stage's prompt and holds the button's action
// until it is withdrawn or the hero is gone.
#include "player/PlayerMotor.h"

#include "engine/core/SceneObject.h"
#include "manager/GameManager.h"
#include "player/PlayerController.h"
#include "stage/StageControl.h"

namespace duskrun {

void PlayerMotor::EvtSaveCheckPoint() {
  StageControl* stage = StageControl::INSTANCE.get();
  if (!stage) return;
  stage->EvtOptionOperation(3);
  // The save question pauses play while it is asked; no question, no pause, so the
  // player is never left in a frozen stage.
  GameManager* manager = GameManager::INSTANCE.get();
  if (manager && manager->isDialogOpen()) manager->OperationSystem(1);
}

void PlayerMotor::leaveOneWayPlatform() {
  object().setParent(nullptr);
  withdrawInteraction(1);
}

void PlayerMotor::offerInteraction(std::uint8_t icon, Vec2 at, std::function<void()> action) {
  if (controller) controller->isinteract = true;
  if (StageControl* stage = StageControl::INSTANCE.get()) {
    stage->hud.EnableInteractButton(true, icon, at);
    // The new action replaces the hero's last one, so coming back to the same place
    // never doubles it.
    interaction_ = stage->OnEvtOtherClick.add(std::move(action));
  }
}

void PlayerMotor::withdrawInteraction(std::uint8_t icon) {
  if (controller) {
    controller->isinteract = false;
    // An action whose own dialog never came (none yet) must not leave the button dead.
    controller->oninteracting = false;
  }
  if (StageControl* stage = StageControl::INSTANCE.get()) stage->hud.EnableInteractButton(false, icon, {});
  interaction_.disconnect();
}

} // namespace duskrun
