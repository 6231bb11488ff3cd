#pragma once
// The least inventory that shows how stacks are added, moved, saved and restored: two
// quick slots with their two HUD mirrors and four inventory slots, no stage around it,
// with the shipped items and stack widget. Slots read as text, "2x3" for three of
// item 2 and "." for an empty one: "q[1x1 .] g[. . . .] m[1x1 .]".
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIImage.h"
#include "save/SlotData.h"
#include "stage/InventoryControl.h"
#include "stage/ItemScript.h"
#include "stage/SlotScript.h"

#include <optional>
#include <string>
#include <vector>

namespace duskrun::test {

class SmallInventory {
public:
  static constexpr double kFrame = 1.0 / 90.0;

  SmallInventory() {
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    SceneObject* root = engine.world().createObject("Inventory");
    root->setActive(false);
    inventory = root->addComponent<InventoryControl>();
    inventory->itemPrefeb.path = "UI/ItemWidget";
    inventory->itemPrefeb.asset = Content::instance().loadTemplate("UI/ItemWidget");
    inventory->maxStack = 5;
    inventory->slotHolder = holder(root, "Grid", 4, SlotType::Item);
    inventory->shotcutHolder = holder(root, "Quick", 2, SlotType::ShotCut);
    inventory->supplyHolder = holder(root, "Mirrors", 2, std::nullopt);
    SceneObject* drag = engine.world().createObject("Drag", root);
    drag->setActive(false);
    inventory->dragImg = drag->addComponent<UIImage>();
    root->setActive(true);
    frame();
  }

  void frame(int count = 1) {
    for (int i = 0; i < count; ++i) engine.runFrame(kFrame);
  }
  SceneObject* grid(size_t i) { return inventory->slotAt(inventory->slotHolder, i); }
  SceneObject* quick(size_t i) { return inventory->slotAt(inventory->shotcutHolder, i); }
  SceneObject* mirror(size_t i) { return inventory->slotAt(inventory->supplyHolder, i); }
  // Fills slots as a continued run would.
  void fill(const std::vector<SlotData>& quickSlots, const std::vector<SlotData>& gridSlots) {
    inventory->restoreSlots(gridSlots, quickSlots);
  }
  bool add(int id) { return inventory->AddToInventory(inventory->itemOf(id)); }

  std::string slots(const Handle<SceneObject>& holder) const {
    std::string out;
    for (size_t i = 0; i < inventory->slotCount(holder); ++i) {
      const ItemScript* stack = inventory->itemIn(inventory->slotAt(holder, i));
      if (!out.empty()) out += ' ';
      out += stack ? std::to_string(stack->item()->itemid) + "x" + std::to_string(stack->amount) : ".";
    }
    return out;
  }
  std::string state() const {
    return "q[" + slots(inventory->shotcutHolder) + "] g[" + slots(inventory->slotHolder) + "] m[" +
           slots(inventory->supplyHolder) + "]";
  }
  // Stack widgets still standing in a slot (one that ran out is gone at once).
  static int widgets(const SceneObject* slot) {
    int n = 0;
    for (const Transform* child : slot->transform().children())
      if (const auto* stack = child->object().getComponent<ItemScript>(); stack && !stack->isEmpty()) ++n;
    return n;
  }

  LogCapture log;
  Engine engine;
  InventoryControl* inventory = nullptr;

private:
  Handle<SceneObject> holder(SceneObject* root, const char* name, int count, std::optional<SlotType> type) {
    SceneObject* h = engine.world().createObject(name, root);
    for (int i = 0; i < count; ++i) {
      SceneObject* slot = engine.world().createObject(std::to_string(i), h);
      if (type) slot->addComponent<SlotScript>()->slotType = *type;
    }
    return h->handle();
  }
};

} // namespace duskrun::test
