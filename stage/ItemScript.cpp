/*
 * Keeps one stack's widget in step with its item and count. Using or removing an item goes through
 * StackItem, which changes `amount`, ends the widget when none are left and then redraws the
 * label. The icon is set only when an item is added or tinted.
 */
#include "stage/ItemScript.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/UIImageFrame.h"
#include "engine/ui/UIText.h"
#include "manager/GameManager.h"

#include <string>

namespace duskrun {

DUSKRUN_COMPONENT(ItemScript) {
  type.field("Item", &ItemScript::Item)
      .field("iconSource", &ItemScript::iconSource)
      .field("amountText", &ItemScript::amountText)
      .field("amount", &ItemScript::amount)
      .operation("RemoveItem", &ItemScript::RemoveItem)
      .operation("UseItem", &ItemScript::UseItem)
      .operation("ClearItemData", &ItemScript::ClearItemData);
}

// The count is tested first, so a stack cleared a moment ago reads empty while its object still
// waits to be destroyed.
bool ItemScript::isEmpty() const { return amount <= 0 || object().isDestroyed() || !item(); }

void ItemScript::AddItem(std::shared_ptr<const ItemCls> item) {
  // Read before the next line moves the pointer away.
  Item.path = item ? item->resourcePath : std::string();
  Item.asset = std::move(item);
  if (const ItemCls* added = Item.get()) showFrame(iconSource.get(), added->itemicon);
  tintAsItem();
  showAmount();
}

void ItemScript::ResetAmount(int value) {
  amount = value;
  showAmount();
}

// A step of -1 on a count of 1 gives 0 and clears the stack. The label can still be redrawn after
// that, as the object lasts to the end of the frame.
void ItemScript::StackItem(int step) {
  amount += step;
  if (amount <= 0) ClearItemData();
  showAmount();
}

void ItemScript::ClearItemData() {
  amount = 0;
  object().setActive(false);
  object().world().destroy(&object());
}

void ItemScript::UseItem() {
  // Used before the count drops, as the last one takes the widget with it.
  if (const ItemCls* used = item()) used->Use();
  StackItem(-1);
}

void ItemScript::tint(Color color) {
  if (UIImage* icon = iconSource.get()) icon->color = color;
}

void ItemScript::tintAsItem() {
  if (const ItemCls* shown = item()) tint(shown->changeColor);
}

void ItemScript::showAmount() {
  UIText* label = amountText.get();
  if (!label) return;
  label->object().setActive(amount > 1);
  const std::string text = std::to_string(amount);
  GameManager* manager = GameManager::INSTANCE.get();
  if (manager)
    manager->ChangeLanguageText(label, text, manager->language, true);
  else
    label->text = text;
}

} // namespace duskrun
