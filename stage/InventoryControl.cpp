/*
 * Keeps item stacks as ItemScript widgets parented under slot objects, so the scene tree itself is
 * the record of what a slot holds and no separate list has to be kept in step. Adding, using and
 * restoring find a slot by its child index, change or create the widget there, and for a quick
 * slot then call refreshMirror to bring the HUD copy in line. A quick slot key looks at the mirror
 * first but spends from the quick slot. ItemDatabase has to be filled before saved ids can become
 * items again, so both creation and restoring load it.
 */
#include "stage/InventoryControl.h"

#include "combat/IHero.h"
#include "combat/SpriteAnimation.h"
#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISystem.h"
#include "manager/ChangeLanguage.h"
#include "manager/GameManager.h"
#include "stage/ItemScript.h"
#include "stage/SlotScript.h"
#include "stage/StageControl.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace duskrun {

DUSKRUN_RECORD(InstanItem) {
  type.field("itemprefeb", &InstanItem::itemprefeb).field("position", &InstanItem::position);
}

DUSKRUN_COMPONENT(InventoryControl) {
  type.field("itemPrefeb", &InventoryControl::itemPrefeb)
      .field("slotHolder", &InventoryControl::slotHolder)
      .field("shotcutHolder", &InventoryControl::shotcutHolder)
      .field("supplyHolder", &InventoryControl::supplyHolder)
      .field("maxStack", &InventoryControl::maxStack)
      .field("dragImg", &InventoryControl::dragImg)
      .field("displayImg", &InventoryControl::displayImg)
      .field("txtDesc", &InventoryControl::txtDesc)
      .field("btnuse", &InventoryControl::btnuse)
      .field("btnremove", &InventoryControl::btnremove)
      .field("defaultColor", &InventoryControl::defaultColor)
      .field("selectColor", &InventoryControl::selectColor)
      .field("from", &InventoryControl::from)
      .field("useitem", &InventoryControl::useitem)
      .field("isselectdrag", &InventoryControl::isselectdrag)
      .field("itempicked", &InventoryControl::itempicked)
      .field("itemboxunlocked", &InventoryControl::itemboxunlocked)
      .field("treasureunlocked", &InventoryControl::treasureunlocked)
      .field("adswatched", &InventoryControl::adswatched)
      .field("instanitems", &InventoryControl::instanitems)
      .field("instanitemboxs", &InventoryControl::instanitemboxs)
      .field("instantreasures", &InventoryControl::instantreasures)
      .field("instanads", &InventoryControl::instanads)
      .field("parentobj", &InventoryControl::parentobj)
      .field("coinamount", &InventoryControl::coinamount)
      .field("coinprefeb", &InventoryControl::coinprefeb)
      .field("coinpooling", &InventoryControl::coinpooling)
      .field("itempickvfx", &InventoryControl::itempickvfx)
      .field("controllersupplyx", &InventoryControl::controllersupplyx)
      .field("controllersignx", &InventoryControl::controllersignx)
      .operation("EvtUse", &InventoryControl::EvtUse)
      .operation("EvtRemove", &InventoryControl::EvtRemove)
      .operation("EvtUseShotcut", &InventoryControl::EvtUseShotcut)
      .operation("StopSelectDrag", &InventoryControl::StopSelectDrag)
      .operation("ClearDisplay", &InventoryControl::ClearDisplay)
      .operation("SelectedItem", &InventoryControl::SelectedItem)
      .operation("SelectedDrag", &InventoryControl::SelectedDrag)
      .operation("LoadInventory", &InventoryControl::LoadInventory)
      .operation("InitItem", &InventoryControl::InitItem)
      .operation("ClearVCoin", &InventoryControl::ClearVCoin);
}

namespace {

constexpr int kUseSound = 19;
constexpr int kRemoveSound = 20;

void playSound(int index) {
  if (StageControl* stage = StageControl::INSTANCE.get()) stage->EvtSoundEffect(index);
}

} // namespace

void InventoryControl::onCreated() {
  loadDatabase();
  if (ChangeLanguage* texts = getComponent<ChangeLanguage>())
    if (const GameManager* manager = GameManager::INSTANCE.get()) texts->TriggerChange(manager->language);
  // Closing the panel puts down whatever the gamepad picked up and empties the detail.
  if (auto* panel = getComponent<UIPanel>())
    closed_ = panel->openChanged.add([this](bool open) {
      if (open) return;
      // A stack held at closing stays in its slot: this restores its tint and hides the icon,
      // without a drop.
      StopSelectDrag();
      ClearDisplay();
    });
  // A slot reached by the gamepad shows its item, as a click on it does.
  if (UISystem* ui = UISystem::current())
    selection_ = ui->selectionChanged.add([this](Selectable* selected) {
      // The event covers the whole UI, so elements that are no slot and slots of another inventory
      // are passed over, and the panel then keeps the item it last showed.
      const SlotScript* slot = selected ? selected->getComponent<SlotScript>() : nullptr;
      if (slot && slot->inventory.get() == this) SelectedItem(&slot->object());
    });
}

void InventoryControl::onStart() {
  // InitItem reads the lists of taken and opened placement numbers as it places, so a continued
  // run has to fill them before this point.
  InitItem();
  placeControllerLayout();
}

void InventoryControl::loadDatabase() {
  // A filled database is left alone, so creation and restoreSlots may call this in either order
  // and the folder is read once.
  if (!ItemDatabase.empty()) return;
  for (auto& item : Content::instance().loadAll<ItemCls>(kItemFolder)) {
    // emplace does not replace an existing entry: of two items with the same itemid the first one
    // loaded stays, and the later one is only logged.
    if (!ItemDatabase.emplace(item->itemid, item).second)
      logError(item->resourcePath, ": itemid: ", item->itemid, " is taken by ",
               ItemDatabase[item->itemid]->resourcePath, "; this one is left out");
  }
}

std::shared_ptr<const ItemCls> InventoryControl::itemOf(int id) const {
  auto found = ItemDatabase.find(id);
  return found == ItemDatabase.end() ? nullptr : found->second;
}

// --- slots -------------------------------------------------------------------------------

size_t InventoryControl::slotCount(const Handle<SceneObject>& holder) const {
  const SceneObject* h = holder.get();
  // A missing holder counts as having no slots, so loops over it do not run.
  return h ? h->transform().childCount() : 0;
}

SceneObject* InventoryControl::slotAt(const Handle<SceneObject>& holder, size_t index) const {
  const SceneObject* h = holder.get();
  if (!h || index >= h->transform().childCount()) return nullptr;
  return &h->transform().child(index)->object();
}

ItemScript* InventoryControl::itemIn(const SceneObject* slot) const {
  if (!slot) return nullptr;
  // Children without an ItemScript and stacks that are empty are skipped, so a used-up widget
  // still hanging in the slot does not make it count as filled.
  for (const Transform* child : slot->transform().children())
    if (auto* stack = child->object().getComponent<ItemScript>(); stack && !stack->isEmpty()) return stack;
  return nullptr;
}

bool InventoryControl::isShortcut(const SceneObject* slot) const {
  const SceneObject* holder = shotcutHolder.get();
  // Only a direct child of shotcutHolder is a quick slot; passing the widget inside the slot gives
  // false.
  return slot && holder && slot->parent() == holder;
}

SceneObject* InventoryControl::mirrorOf(const SceneObject* shortcut) const {
  if (!isShortcut(shortcut)) return nullptr;
  // Quick slots are named by their index; one that is not mirrors by its place.
  const std::string& name = shortcut->name();
  size_t index = static_cast<size_t>(shortcut->transform().siblingIndex());
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
  // The whole name has to be a number. "3" gives mirror 3, while "3b" parses as 3 but stops before
  // the end, so the sibling index replaces it.
  if (error != std::errc{} || end != name.data() + name.size())
    index = static_cast<size_t>(shortcut->transform().siblingIndex());
  return slotAt(supplyHolder, index);
}

ItemScript* InventoryControl::newWidget(SceneObject* slot, std::shared_ptr<const ItemCls> item, int amount) {
  const Template* widget = itemPrefeb.get();
  if (!slot || !widget) {
    if (!widget) logError(object().path(), ": InventoryControl: no itemPrefeb to show a stack with");
    return nullptr;
  }
  InstantiateOptions options;
  options.parent = slot;
  // The position is read relative to the parent, so the widget lands in its slot and not at a
  // point of the world.
  options.positionIsLocal = true;
  SceneObject* made = instantiate(object().world(), *widget, options);
  ItemScript* stack = made ? made->getComponent<ItemScript>() : nullptr;
  if (!stack) {
    logError(itemPrefeb.path, ": the item widget has no ItemScript");
    return nullptr;
  }
  // The amount goes in before AddItem, so anything AddItem reads from the stack already has the
  // right count.
  stack->amount = amount;
  stack->AddItem(std::move(item));
  return stack;
}

void InventoryControl::refreshMirror(const SceneObject* shortcut) {
  SceneObject* mirror = mirrorOf(shortcut);
  if (!mirror) return;
  ItemScript* shown = itemIn(mirror);
  ItemScript* held = itemIn(shortcut);
  // newWidget gives a mirror the quick slot's own item asset, so comparing the pointers is enough
  // to recognise the same item, and then only the count has to change.
  if (shown && held && held->item() == shown->item()) {
    shown->ResetAmount(held->amount);
    return;
  }
  // The old stack is emptied before a new one is made. itemIn answers with the first filled stack
  // among the children, so an old one left filled would hide the new.
  if (shown) shown->ClearItemData();
  if (held) newWidget(mirror, held->Item.asset, held->amount);
}

// --- adding ------------------------------------------------------------------------------

bool InventoryControl::AddToInventory(std::shared_ptr<const ItemCls> item) {
  if (!item) return false;
  // The first quick slot that is empty or has room for this item takes it. With maxStack 5 and
  // slots holding 5 of the item, nothing, and 2 of it, the new one starts a stack in the second
  // slot and the third stays at 2.
  for (size_t i = 0; i < slotCount(shotcutHolder); ++i) {
    SceneObject* slot = slotAt(shotcutHolder, i);
    ItemScript* stack = itemIn(slot);
    if (!stack) {
      newWidget(slot, item);
      refreshMirror(slot);
      return true;
    }
    if (stack->CompareItem(item->itemid) && stack->amount < maxStack) {
      stack->StackItem(1);
      refreshMirror(slot);
      return true;
    }
  }
  SceneObject* empty = nullptr;
  // The grid is reached only when each quick slot holds another item or a full stack of this one.
  for (size_t i = 0; i < slotCount(slotHolder); ++i) {
    SceneObject* slot = slotAt(slotHolder, i);
    ItemScript* stack = itemIn(slot);
    // The first empty slot ends the search, even with a stack of this item further on.
    if (!stack) {
      empty = slot;
      break;
    }
    if (stack->CompareItem(item->itemid) && stack->amount < maxStack) {
      stack->StackItem(1);
      return true;
    }
  }
  if (!empty) return false;
  return newWidget(empty, std::move(item)) != nullptr;
}

// --- using -------------------------------------------------------------------------------

bool InventoryControl::takeOne(ItemScript& stack, bool use) {
  const ItemCls* item = stack.item();
  // A quest item is carried, never used up or thrown away, whichever key reaches it.
  if (!item || stack.amount <= 0 || item->categories == ItemCategories::QuestItem) return false;
  // The refusals above come first, so a press that takes nothing makes no sound.
  playSound(use ? kUseSound : kRemoveSound);
  // Where it sits is read first: a stack that runs out leaves its slot at once.
  const SceneObject* slot = stack.object().parent();
  if (use)
    stack.UseItem();
  else
    stack.RemoveItem();
  // The HUD mirror is a widget with a count of its own, so even a drop from 3 to 2 has to be
  // copied to it.
  if (isShortcut(slot)) refreshMirror(slot);
  // The amount is read after the item was taken, so UseItem and RemoveItem must leave the stack
  // object readable until this returns.
  return stack.amount <= 0;
}

void InventoryControl::EvtUse() {
  ItemScript* stack = useitem.get();
  // The panel empties only when the stack ran out. Otherwise useitem stays set, and the next press
  // takes another from the same stack.
  if (stack && takeOne(*stack, true)) ClearDisplay();
}

void InventoryControl::EvtRemove() {
  ItemScript* stack = useitem.get();
  // A refused quest item also gives false here, so its description stays on show.
  if (stack && takeOne(*stack, false)) ClearDisplay();
}

void InventoryControl::EvtUseShotcut(int index) {
  if (index < 0 || static_cast<size_t>(index) >= slotCount(supplyHolder)) return;
  const StageControl* stage = StageControl::INSTANCE.get();
  const IHero* hero = stage ? stage->hero() : nullptr;
  const GameManager* manager = GameManager::INSTANCE.get();
  if (!hero || hero->Isdead() || (manager && manager->isvictory)) return;
  // Both the mirror and the quick slot must hold a stack. Just after a stack was dropped on an
  // empty quick slot its mirror is still empty, and the key does nothing until refreshMirrorLater
  // has run.
  if (!itemIn(slotAt(supplyHolder, static_cast<size_t>(index)))) return;
  ItemScript* stack = itemIn(slotAt(shotcutHolder, static_cast<size_t>(index)));
  if (!stack) return;
  // The detail panel keeps what it shows; it only empties when that stack ran out.
  const bool shown = useitem.get() == stack;
  if (takeOne(*stack, true) && shown) ClearDisplay();
}

// --- saving and restoring ----------------------------------------------------------------

std::vector<SlotData> InventoryControl::SaveInventory(std::uint8_t opt) const {
  std::vector<SlotData> out;
  const Handle<SceneObject>* holder = opt == 0 ? &slotHolder : opt == 1 ? &shotcutHolder : nullptr;
  if (!holder) return out;
  // The index saved is the slot's place among the holder's children, gaps included: stacks in
  // slots 0 and 3 are written with 0 and 3, and empty slots write nothing.
  for (size_t i = 0; i < slotCount(*holder); ++i)
    if (const ItemScript* stack = itemIn(slotAt(*holder, i)))
      out.push_back({stack->item()->itemid, static_cast<std::int32_t>(i), stack->amount});
  return out;
}

void InventoryControl::LoadInventory() {
  const StageControl* stage = StageControl::INSTANCE.get();
  const mPlay* run = stage ? stage->continuedRun() : nullptr;
  // Without a continued run the slots stay as they are; restoring never clears them first.
  if (!run) return;
  restoreSlots(run->itemSlot, run->shotcutSlot);
}

void InventoryControl::restoreSlots(const std::vector<SlotData>& items, const std::vector<SlotData>& shortcuts) {
  // Restoring may come before this component's own creation in the stage's set-up.
  loadDatabase();
  auto restore = [this](const std::vector<SlotData>& saved, const Handle<SceneObject>& holder, const char* what) {
    for (const SlotData& entry : saved) {
      auto item = itemOf(entry.id);
      SceneObject* slot = entry.slotindex >= 0 ? slotAt(holder, static_cast<size_t>(entry.slotindex)) : nullptr;
      // The checks run in order and the first that fails is the one logged. As a filled slot is
      // skipped, restoring the same record twice does not double its stacks.
      const char* problem = !item               ? "no item has that id"
                            : !slot             ? "no slot has that index"
                            : entry.amount <= 0 ? "an empty stack"
                            : itemIn(slot)      ? "the slot is filled already"
                                                : nullptr;
      if (problem) {
        logWarning("inventory: the saved ", what, " slot {id ", entry.id, ", slot ", entry.slotindex, ", amount ",
                   entry.amount, "} is skipped: ", problem);
        continue;
      }
      newWidget(slot, item, entry.amount);
      // The holder is recognised by its address, so the member itself has to be passed and not a
      // copy of the handle. The mirror is refreshed at once here, without the delay a drop uses.
      if (&holder == &shotcutHolder) refreshMirror(slot);
    }
  };
  restore(items, slotHolder, "inventory");
  restore(shortcuts, shotcutHolder, "quick");
}

} // namespace duskrun
