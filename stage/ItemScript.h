#pragma once
// One stack in an inventory slot, a quick slot or a quick slot's HUD mirror: the
// item's icon and how many there are. The count is the `amount` field (the widget
// template holds 1, so a new stack counts one); the label only shows it, and only
// above 1. A stack that runs out takes its widget away at once (hidden, destroyed at
// the end of the frame), so the slot reads empty straight after.
#include "engine/assets/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "stage/ItemCls.h"

namespace duskrun {

class UIImage;
class UIText;

class ItemScript : public Component {
public:
  AssetRef<ItemCls> Item;
  Handle<UIImage> iconSource;
  Handle<UIText> amountText;
  int amount = 1;

  const ItemCls* item() const { return Item.get(); }
  UIImage* IconSource() const { return iconSource.get(); }
  // Gone once its count ran out, though its object lasts to the end of the frame.
  bool isEmpty() const;

  void AddItem(std::shared_ptr<const ItemCls> item);
  int GetItemAmount() const { return amount; }
  void ResetAmount(int value);
  bool CompareItem(int id) const { return item() && item()->itemid == id; }
  void StackItem(int step = 1);
  void ClearItemData();
  // The item's own use, then one less.
  void UseItem();
  void RemoveItem() { StackItem(-1); }
  // The icon in its item's own tint, or in `color` while it is picked up.
  void tint(Color color);
  void tintAsItem();

private:
  void showAmount();
};

} // namespace duskrun
