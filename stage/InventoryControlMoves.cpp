// Moving stacks between slots (pointer drags and the gamepad's pick-up-and-drop) and
// the detail panel.
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIImageFrame.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIText.h"
#include "manager/GameManager.h"
#include "stage/InventoryControl.h"
#include "stage/ItemScript.h"
#include "stage/SlotScript.h"

namespace duskrun {
namespace {

// The mirror refresh and the gamepad follower run while the open panel freezes play.
constexpr float kMirrorRefreshDelay = 0.035f;
constexpr float kFollowInterval = 0.03f;

// Centres a laid-out element on a canvas point, at once and for the next layout.
void centreOn(UIImage* image, Vec2 canvasPoint) {
  RectTransform* rect = image ? image->rectTransform() : nullptr;
  if (!rect) return;
  const UIRect now = rect->rect();
  // One shift serves both the anchored position and the current rectangle, so it holds whatever
  // the anchors are: a centre at (100, 40) sent to (130, 60) moves both by (30, 20).
  const Vec2 delta = canvasPoint - now.center();
  rect->anchoredPosition = rect->anchoredPosition + delta;
  rect->setRect({now.min + delta, now.size});
}

Vec2 centreOf(const SceneObject* element) {
  const RectTransform* rect = element ? element->getComponent<RectTransform>() : nullptr;
  return rect ? rect->rect().center() : Vec2{};
}

// The UI element the gamepad has selected, where a picked-up stack goes down.
SceneObject* selectedElement() {
  const UISystem* ui = UISystem::current();
  Selectable* selected = ui ? ui->selected() : nullptr;
  return selected ? &selected->object() : nullptr;
}

} // namespace

void InventoryControl::StartDrag(SceneObject* slot) {
  ItemScript* stack = itemIn(slot);
  if (!stack) return;
  ClearDisplay();
  // The stack stays in its slot during the drag, only tinted. from remembers that slot and OnDrop
  // does the move, so cancelling has no position to undo.
  from = slot;
  stack->tint(selectColor);
  if (UIImage* icon = dragImg.get()) {
    showFrame(icon, stack->item()->itemicon);
    icon->color = stack->item()->changeColor;
    icon->object().setActive(true);
    centreOn(icon, centreOf(slot));
  }
}

void InventoryControl::moveDragIcon(Vec2 canvasPoint) {
  UIImage* icon = dragImg.get();
  if (icon && icon->object().activeSelf()) centreOn(icon, canvasPoint);
}

void InventoryControl::OnDrop(SceneObject* to) {
  if (UIImage* icon = dragImg.get()) icon->object().setActive(false);
  SceneObject* source = from.get();
  ItemScript* moved = itemIn(source);
  if (moved) moved->tintAsItem();
  // Cleared before the checks below, so a refused drop ends the drag as well.
  from.reset();
  // Dropped back where it came from, on something that is not a slot, or with nothing
  // picked up (a drop handled just before took it): nothing moves.
  const SlotScript* target = to ? to->getComponent<SlotScript>() : nullptr;
  if (!moved || !target || target->inventory.get() != this || to == source) return;
  if (ItemScript* there = itemIn(to)) {
    if (there->CompareItem(moved->item()->itemid)) {
      // With maxStack 5, dropping 3 on 4 makes 7: the target is filled to 5 and 2 stay in the
      // source slot. Dropping 3 on 2 makes exactly 5, and the moved stack is cleared.
      const int total = there->amount + moved->amount;
      if (total > maxStack) {
        there->ResetAmount(maxStack);
        moved->ResetAmount(total - maxStack);
      } else {
        there->ResetAmount(total);
        moved->ClearItemData();
      }
    } else {
      // Different items trade places. Each widget's local position is zeroed after its change of
      // parent, so it sits at the origin of its new slot.
      there->object().setParent(source, false);
      there->transform().setLocalPosition({});
      moved->object().setParent(to, false);
      moved->transform().setLocalPosition({});
    }
  } else {
    moved->object().setParent(to, false);
    moved->transform().setLocalPosition({});
  }
  // Both ends are checked, as a move between two quick slots changes two mirrors. The refresh
  // looks the slots up again when it runs, so it shows what they hold by then.
  for (SceneObject* end : {source, to})
    if (isShortcut(end)) startSequence(refreshMirrorLater(end->handle()));
}

Sequence InventoryControl::refreshMirrorLater(Handle<SceneObject> shortcut) {
  co_await waitRealSeconds(kMirrorRefreshDelay);
  // The slot is kept as a handle because it may be gone by the end of the wait.
  if (const SceneObject* slot = shortcut.get()) refreshMirror(slot);
}

void InventoryControl::ChangeToDrag(Vec2 canvasPoint) {
  if (!isselectdrag) return;
  moveDragIcon(canvasPoint);
  isselectdrag = false;
  stopSequence(follower_);
  OnDrop(selectedElement());
}

void InventoryControl::SelectedDrag(SceneObject* slot) {
  // One operation does both halves: the first call picks up from slot, the next drops on whatever
  // is selected by then and ignores its argument.
  if (isselectdrag) {
    isselectdrag = false;
    stopSequence(follower_);
    OnDrop(selectedElement());
    return;
  }
  ItemScript* stack = itemIn(slot);
  if (!stack) return;
  StartDrag(slot);
  // Set before the follower starts, because its loop tests this flag first and would otherwise end
  // at once.
  isselectdrag = true;
  follower_ = startSequence(followSelection());
}

Sequence InventoryControl::followSelection() {
  while (isselectdrag) {
    co_await waitRealSeconds(kFollowInterval);
    // Tested again because the drag may have ended during the wait, and the icon must then stay
    // where it is.
    if (!isselectdrag) co_return;
    if (const SceneObject* selected = selectedElement()) moveDragIcon(centreOf(selected));
  }
}

void InventoryControl::StopSelectDrag() {
  isselectdrag = false;
  stopSequence(follower_);
  ItemScript* stack = itemIn(from.get());
  // The flag and the follower are reset even with nothing held. from is set by every StartDrag, so
  // a pointer drag in progress is cancelled here too.
  if (!stack) return;
  if (UIImage* icon = dragImg.get()) icon->object().setActive(false);
  stack->tintAsItem();
  from.reset();
}

void InventoryControl::SelectedItem(SceneObject* slot) {
  // While a stack is carried, moving the selection from slot to slot must not refill the panel
  // that StartDrag emptied.
  if (isselectdrag) return;
  ItemScript* stack = itemIn(slot);
  if (!stack) {
    ClearDisplay();
    return;
  }
  useitem = stack;
  const ItemCls* item = stack->item();
  GameManager* manager = GameManager::INSTANCE.get();
  const std::uint8_t language = manager ? manager->language : 0;
  if (UIText* text = txtDesc.get()) {
    if (manager)
      manager->ChangeLanguageText(text, item->describe(language), language, true);
    else
      text->text = item->describe(language);
  }
  if (UIImage* icon = displayImg.get()) {
    showFrame(icon, item->itemicon);
    icon->color = item->changeColor;
    icon->object().setActive(true);
  }
  // Items of other categories are shown with their icon and text, but with both buttons hidden.
  const bool supply = item->categories == ItemCategories::Supply;
  if (SceneObject* use = btnuse.get()) use->setActive(supply);
  if (SceneObject* remove = btnremove.get()) remove->setActive(supply);
}

void InventoryControl::ClearDisplay() {
  UIImage* icon = displayImg.get();
  // The icon's active state tells whether the panel is filled, so a hidden icon means there is
  // nothing to clear. With no displayImg set, the rest is cleared on each call.
  if (icon && !icon->object().activeSelf()) return;
  if (icon) {
    icon->sprite.clear();
    icon->object().setActive(false);
  }
  if (UIText* text = txtDesc.get()) text->text.clear();
  if (SceneObject* use = btnuse.get()) use->setActive(false);
  if (SceneObject* remove = btnremove.get()) remove->setActive(false);
  useitem.reset();
}

} // namespace duskrun
