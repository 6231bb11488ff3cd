#pragma once
// The hero's items during a stage: a grid of inventory slots and a row of quick slots,
// each quick slot mirrored on the HUD so its item is used with one key or tap. Stacks
// of one item grow up to `maxStack`, move by pointer drag or by the gamepad's pick-up-
// and-drop, and are used or thrown away one at a time. It also places the stage's
// pickups, item boxes, treasures and advertisement boxes at the start (skipping those a
// continued run already took), and owns the pool of flying coins.
//
// Adding, using, saving and restoring are in InventoryControl.cpp; moving stacks and
// the detail panel in InventoryControlMoves.cpp; placement and the coin pool in
// InventoryControlPlacement.cpp.
#include "engine/assets/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "save/SlotData.h"
#include "stage/InstanItem.h"
#include "stage/ItemCls.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace duskrun {

class ItemScript;
class Template;
class Selectable;
class SpriteAnimation;
class UIImage;
class UIText;

class InventoryControl : public Component {
public:
  // Where every item lives, by `itemid`.
  static constexpr const char* kItemFolder = "SO/Item";

  std::map<int, std::shared_ptr<const ItemCls>> ItemDatabase;
  // The widget of one stack (an ItemScript).
  TemplateRef itemPrefeb;
  Handle<SceneObject> slotHolder;
  Handle<SceneObject> shotcutHolder;
  // Child i mirrors quick slot i on the HUD.
  Handle<SceneObject> supplyHolder;
  int maxStack = 5;
  Handle<UIImage> dragImg;
  Handle<UIImage> displayImg;
  Handle<UIText> txtDesc;
  Handle<SceneObject> btnuse;
  Handle<SceneObject> btnremove;
  // Icon tints: idle, and while picked up.
  Color defaultColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color selectColor{1.0f, 1.0f, 1.0f, 0.5f};
  // The slot a stack is being moved from.
  Handle<SceneObject> from;
  // The stack shown in the detail panel.
  Handle<ItemScript> useitem;
  // The gamepad's pick-up-and-drop is on.
  bool isselectdrag = false;
  // Placement numbers already taken or opened in this run.
  std::vector<std::uint8_t> itempicked;
  std::vector<std::uint8_t> itemboxunlocked;
  std::vector<std::uint8_t> treasureunlocked;
  std::vector<std::uint8_t> adswatched;
  std::vector<InstanItem> instanitems;
  InstanItem instanitemboxs;
  InstanItem instantreasures;
  InstanItem instanads;
  Handle<SceneObject> parentobj;
  short coinamount = 0;
  TemplateRef coinprefeb;
  std::vector<Handle<SceneObject>> coinpooling;
  Handle<SpriteAnimation> itempickvfx;
  // With the controller layout (control type 1) the HUD mirrors and the stage's
  // gamepad sign 8 move to these x positions (their y kept).
  float controllersupplyx = 0.0f;
  float controllersignx = 0.0f;

  void onCreated() override;
  void onStart() override;

  // --- adding, using, saving (InventoryControl.cpp) --------------------------------
  // First fit, quick slots first; false (nothing changed) when the inventory is full.
  bool AddToInventory(std::shared_ptr<const ItemCls> item);
  // The item of an id, or null.
  std::shared_ptr<const ItemCls> itemOf(int id) const;
  void EvtUse();
  void EvtRemove();
  // The quick slot keys: use the stack of quick slot `index`.
  void EvtUseShotcut(int index);
  // 0 the inventory slots, 1 the quick slots; anything else nothing.
  std::vector<SlotData> SaveInventory(std::uint8_t opt) const;
  // A continued run's slots, from the game manager's run record.
  void LoadInventory();
  void restoreSlots(const std::vector<SlotData>& items, const std::vector<SlotData>& shortcuts);

  // --- moving and the detail panel (InventoryControlMoves.cpp) ---------------------
  void StartDrag(SceneObject* slot);
  void OnDrop(SceneObject* to);
  // A pointer drag begun while the gamepad's pick-up-and-drop is on ends the latter by
  // dropping on the selected element.
  void ChangeToDrag(Vec2 canvasPoint);
  // The drag icon follows the pointer while it is shown.
  void moveDragIcon(Vec2 canvasPoint);
  void SelectedItem(SceneObject* slot);
  void SelectedDrag(SceneObject* slot);
  void StopSelectDrag();
  void ClearDisplay();

  // --- placement and coins (InventoryControlPlacement.cpp) -------------------------
  void InitItem();
  // A free coin at `point` + `pointoffset`, bursting out; null when every coin flies.
  SceneObject* VCoinPooling(Vec2 point, Vec2 pointoffset = {});
  void ClearVCoin();

  // --- slots ---------------------------------------------------------------------------
  // The stack a slot (or a HUD mirror) holds; null when it is empty.
  ItemScript* itemIn(const SceneObject* slot) const;
  bool isShortcut(const SceneObject* slot) const;
  // The HUD mirror of a quick slot (the mirror whose index is the slot's name).
  SceneObject* mirrorOf(const SceneObject* shortcut) const;
  SceneObject* slotAt(const Handle<SceneObject>& holder, size_t index) const;
  size_t slotCount(const Handle<SceneObject>& holder) const;

private:
  void loadDatabase();
  ItemScript* newWidget(SceneObject* slot, std::shared_ptr<const ItemCls> item, int amount = 1);
  // The mirror shows what its quick slot holds: the same stack, a new one, or none.
  void refreshMirror(const SceneObject* shortcut);
  Sequence refreshMirrorLater(Handle<SceneObject> shortcut);
  Sequence followSelection();
  // Takes one of the stack: used (with its effect) or thrown away. Whether it ran out.
  bool takeOne(ItemScript& stack, bool use);
  SceneObject* placeOne(const Template& source, Vec2 at, int n);
  // Places every position of an item box, treasure or advertisement box kind, named by
  // its number, and tells each by `operation` (1 or 0) whether `done` holds it; with
  // `untilDone` the other way round.
  void placeKind(const InstanItem& kind, const std::vector<std::uint8_t>& done, const char* what, const char* operation,
                 bool untilDone = false);
  void placeControllerLayout();
  EventConnection selection_;
  EventConnection closed_;
  SequenceId follower_ = 0;
};

} // namespace duskrun
