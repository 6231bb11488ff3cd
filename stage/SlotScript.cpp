/*
 * Turns the pointer and selection events of one slot into calls on its inventory, passing its own
 * object to say which slot is meant. It keeps no drag state: whether a stack is being carried is
 * read from the inventory each time. The only thing it changes itself is its sprite.
 */
#include "stage/SlotScript.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageFrame.h"
#include "engine/ui/UISystem.h"
#include "stage/InventoryControl.h"

namespace duskrun {

static const bool kSlotTypes =
    registerEnum<SlotType>({{"Item", SlotType::Item}, {"ShotCut", SlotType::ShotCut}, {"KeyItem", SlotType::KeyItem}});

DUSKRUN_COMPONENT(SlotScript) {
  (void)kSlotTypes;
  type.field("slotType", &SlotScript::slotType)
      .field("inventory", &SlotScript::inventory)
      .field("idlesprite", &SlotScript::idlesprite)
      .field("selectedsprite", &SlotScript::selectedsprite);
}

void SlotScript::onCreated() {
  // The search upwards runs only when the template set no inventory.
  if (!inventory) inventory = object().getComponentInParent<InventoryControl>();
  if (auto* button = getComponent<UIButton>())
    clicked_ = button->onClick.add([this] {
      if (InventoryControl* owner = inventory.get()) owner->SelectedItem(&object());
    });
  // Sets the idle look now, as the event below only reports later changes.
  showSelected(false);
  if (UISystem* ui = UISystem::current())
    selection_ = ui->selectionChanged.add(
        [this](Selectable* selected) { showSelected(selected && &selected->object() == &object()); });
}

void SlotScript::showSelected(bool selected) {
  // A slot without a selected sprite keeps its idle one.
  showFrame(getComponent<UIImage>(), selected && selectedsprite ? selectedsprite : idlesprite);
}

void SlotScript::onBeginDrag(Vec2 canvasPoint) {
  InventoryControl* owner = inventory.get();
  if (!owner) return;
  // A stack already picked up by selection is carried on by the pointer; otherwise a drag starts
  // only from a slot that holds an item.
  if (owner->isselectdrag)
    owner->ChangeToDrag(canvasPoint);
  else if (owner->itemIn(&object()))
    owner->StartDrag(&object());
}

void SlotScript::onDrag(Vec2 canvasPoint) {
  if (InventoryControl* owner = inventory.get()) owner->moveDragIcon(canvasPoint);
}

void SlotScript::onEndDrag(Vec2) {
  if (InventoryControl* owner = inventory.get()) owner->OnDrop(&object());
}

void SlotScript::onDrop(SceneObject&) {
  if (InventoryControl* owner = inventory.get()) owner->OnDrop(&object());
}

} // namespace duskrun
