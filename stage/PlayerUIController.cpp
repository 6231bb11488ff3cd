/*
 * Steers the UI selection for gamepad play and passes the inventory commands on. A panel number
 * picks the element to select, from this component's own handles or, for the two dialogs, from the
 * game manager. The submit switch acts on the input system alone, so it is static and needs no
 * controller. The inventory commands first check that the panel is open and then leave the work to
 * InventoryControl.
 */
#include "stage/PlayerUIController.h"

#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/input/UIInputModule.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "manager/GameManager.h"
#include "stage/InventoryControl.h"
#include "stage/StageControl.h"

namespace duskrun {

DUSKRUN_COMPONENT(PlayerUIController) {
  type.field("pausefirstselect", &PlayerUIController::pausefirstselect)
      .field("supplyfirstselect", &PlayerUIController::supplyfirstselect)
      .field("inventoryfirstselect", &PlayerUIController::inventoryfirstselect)
      .field("gameoverfirstselect", &PlayerUIController::gameoverfirstselect)
      .field("learnfirstselect", &PlayerUIController::learnfirstselect)
      .field("mapfirstselect", &PlayerUIController::mapfirstselect)
      .operation("CtrSelectDrag", &PlayerUIController::CtrSelectDrag)
      .operation("CtrUseItem", &PlayerUIController::CtrUseItem)
      .operation("CtrRemoveItem", &PlayerUIController::CtrRemoveItem);
}

void PlayerUIController::InitFirstSelect(std::uint8_t opt) {
  UISystem* ui = UISystem::current();
  if (!ui) return;
  // Cleared before the target is looked up, so a number without a case (4 or 255) or an empty
  // handle leaves nothing selected.
  ui->setSelected(nullptr);
  SceneObject* target = nullptr;
  const GameManager* manager = GameManager::INSTANCE.get();
  switch (opt) {
  case 0: target = manager ? manager->dialoguefirstselected.get() : nullptr; break;
  case 1: target = manager ? manager->dialoguefirstselected2.get() : nullptr; break;
  case 2: target = pausefirstselect.get(); break;
  case 3: target = supplyfirstselect.get(); break;
  case 5: target = inventoryfirstselect.get(); break;
  case 6: target = gameoverfirstselect.get(); break;
  case 7: target = learnfirstselect.get(); break;
  case 8: target = mapfirstselect.get(); break;
  default: break;
  }
  if (target) ui->setSelected(target->getComponent<Selectable>());
}

void PlayerUIController::BlockSubmitKey(std::uint8_t opt) {
  InputSystem* input = InputSystem::current();
  if (!input || opt > 1) return;
  UIInputModule& module = input->uiModule();
  // A null action is what takes submit away; the module keeps its default, so 1 can put it back.
  module.setSubmit(opt == 1 ? module.defaultSubmit() : nullptr);
}

SceneObject* PlayerUIController::getCurrentSelected() const {
  UISystem* ui = UISystem::current();
  Selectable* selected = ui ? ui->selected() : nullptr;
  return selected ? &selected->object() : nullptr;
}

} // namespace duskrun

namespace duskrun {
namespace {

// Null unless a stage is running, its inventory is marked open and the handle still holds; the
// three commands below do nothing on null.
InventoryControl* openInventory() {
  StageControl* stage = StageControl::INSTANCE.get();
  return stage && stage->isopeninventory ? stage->inventory.get() : nullptr;
}

} // namespace

void PlayerUIController::CtrSelectDrag() {
  // With nothing selected the inventory is handed null.
  if (InventoryControl* items = openInventory()) items->SelectedDrag(getCurrentSelected());
}

void PlayerUIController::CtrUseItem() {
  if (InventoryControl* items = openInventory()) items->EvtUse();
}

void PlayerUIController::CtrRemoveItem() {
  if (InventoryControl* items = openInventory()) items->EvtRemove();
}

} // namespace duskrun
