#pragma once
// One slot of the inventory panel: an inventory slot, a quick slot (named by its
// index, "0", "1") or a key-item slot. A press that moves becomes a drag of its stack,
// a drop on it moves the dragged stack here, and its button shows its item in the
// detail panel. Everything it does is the inventory's.
#include "engine/anim/SpriteSheet.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/UIDragHandler.h"

namespace duskrun {

class InventoryControl;

enum class SlotType { Item = 0, ShotCut = 1, KeyItem = 2 };

class SlotScript : public Component, public UIDragHandler, public UIDropHandler {
public:
  SlotType slotType = SlotType::Item;
  // The inventory it belongs to; the nearest one above it when the template leaves it out.
  Handle<InventoryControl> inventory;
  // Its look, idle and while the selection is on it.
  SpriteRef idlesprite;
  SpriteRef selectedsprite;

  void onCreated() override;

  void onBeginDrag(Vec2 canvasPoint) override;
  void onDrag(Vec2 canvasPoint) override;
  void onEndDrag(Vec2 canvasPoint) override;
  void onDrop(SceneObject& dragged) override;

private:
  void showSelected(bool selected);
  EventConnection clicked_;
  EventConnection selection_;
};

} // namespace duskrun
