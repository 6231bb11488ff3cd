// The inventory's stacks: where a new item goes, how a dropped stack moves or merges,
// the HUD mirror that follows a quick slot, and what a save keeps and a continued run
// puts back, on the least inventory that shows it.
#include "AllocationCounter.h"
#include "InventoryFixture.h"

#include "engine/core/Engine.h"
#include "engine/ui/UIText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace duskrun::test {
namespace {

// Item ids of the shipped items: 1 small potion, 2 large potion, 3 mana vial, 4 guard
// charm, 6 old key.
struct AddCase {
  const char* name;
  std::vector<SlotData> quick, grid;
  int item;
  bool accepted;
  const char* after;
};
void PrintTo(const AddCase& c, std::ostream* out) { *out << c.name; }

class Adding : public ::testing::TestWithParam<AddCase> {};

TEST_P(Adding, FirstFitQuickSlotsBeforeTheGrid) {
  const AddCase& c = GetParam();
  SmallInventory inv;
  inv.fill(c.quick, c.grid);
  EXPECT_EQ(inv.add(c.item), c.accepted);
  EXPECT_EQ(inv.state(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Inventory, Adding,
    ::testing::Values(
        AddCase{"EmptyGoesToQuickSlot0AndItsMirror", {}, {}, 1, true, "q[1x1 .] g[. . . .] m[1x1 .]"},
        AddCase{"TheSameItemGrowsTheSlotAndItsMirror", {{1, 0, 2}}, {}, 1, true, "q[1x3 .] g[. . . .] m[1x3 .]"},
        AddCase{"AFullStackMovesOnToTheNextQuickSlot", {{1, 0, 5}}, {}, 1, true, "q[1x5 1x1] g[. . . .] m[1x5 1x1]"},
        AddCase{"AnotherItemTakesTheNextQuickSlot", {{1, 0, 1}}, {}, 3, true, "q[1x1 3x1] g[. . . .] m[1x1 3x1]"},
        AddCase{"QuickRowFullGoesToTheFirstEmptyGridSlotEvenWithTheItemFurtherOn",
                {{2, 0, 1}, {3, 1, 1}},
                {{4, 0, 1}, {1, 2, 2}},
                1,
                true,
                "q[2x1 3x1] g[4x1 1x1 1x2 .] m[2x1 3x1]"},
        AddCase{"AGridStackWithRoomBeforeAnyEmptySlot",
                {{2, 0, 1}, {3, 1, 1}},
                {{1, 0, 4}},
                1,
                true,
                "q[2x1 3x1] g[1x5 . . .] m[2x1 3x1]"},
        AddCase{"FullRefusesAndChangesNothing",
                {{2, 0, 5}, {3, 1, 5}},
                {{4, 0, 5}, {4, 1, 5}, {4, 2, 5}, {1, 3, 5}},
                1,
                false,
                "q[2x5 3x5] g[4x5 4x5 4x5 1x5] m[2x5 3x5]"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DropCase {
  const char* name;
  std::vector<SlotData> grid;
  size_t from, to;
  const char* after;
};
void PrintTo(const DropCase& c, std::ostream* out) { *out << c.name; }

class Dropping : public ::testing::TestWithParam<DropCase> {};

TEST_P(Dropping, APointerDragBetweenInventorySlots) {
  const DropCase& c = GetParam();
  SmallInventory inv;
  inv.fill({}, c.grid);
  inv.inventory->StartDrag(inv.grid(c.from));
  EXPECT_TRUE(inv.inventory->dragImg->object().activeSelf()) << "the drag icon shows what is moved";
  inv.inventory->OnDrop(inv.grid(c.to));
  // The slot where the drag began hears its end too.
  inv.inventory->OnDrop(inv.grid(c.from));
  EXPECT_EQ(inv.slots(inv.inventory->slotHolder), c.after);
  EXPECT_FALSE(inv.inventory->dragImg->object().activeSelf());
  for (size_t i = 0; i < 4; ++i) EXPECT_LE(SmallInventory::widgets(inv.grid(i)), 1) << "slot " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Inventory, Dropping,
    ::testing::Values(DropCase{"FourOntoThreeLeaveFiveAndTwo", {{1, 0, 4}, {1, 1, 3}}, 0, 1, "1x2 1x5 . ."},
                      DropCase{"TwoOntoTwoMakeFourAndTheSourceGoes", {{1, 0, 2}, {1, 1, 2}}, 0, 1, ". 1x4 . ."},
                      DropCase{"DifferentItemsChangePlaces", {{1, 0, 2}, {3, 1, 1}}, 0, 1, "3x1 1x2 . ."},
                      DropCase{"OntoAnEmptySlot", {{1, 0, 2}}, 0, 3, ". . . 1x2"},
                      DropCase{"BackOntoItsOwnSlot", {{1, 0, 2}, {3, 1, 1}}, 0, 0, "1x2 3x1 . ."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Inventory, AQuickSlotsMirrorFollowsADropInRealTimeWhilePlayIsFrozen) {
  SmallInventory inv;
  inv.fill({{1, 0, 2}}, {{3, 0, 1}});
  inv.engine.time().timeScale = 0.0f;
  // A quick slot's stack swapped with an inventory slot's.
  inv.inventory->StartDrag(inv.quick(0));
  inv.inventory->OnDrop(inv.grid(0));
  EXPECT_EQ(inv.state(), "q[3x1 .] g[1x2 . . .] m[1x2 .]") << "the mirror catches up a moment later";
  inv.frame(2);
  EXPECT_EQ(inv.slots(inv.inventory->supplyHolder), "1x2 .");
  inv.frame(2);
  EXPECT_EQ(inv.slots(inv.inventory->supplyHolder), "3x1 .") << "0.035 s of real time later, though frozen";
  // Emptied by a drop into the grid, the mirror empties too.
  inv.inventory->StartDrag(inv.quick(0));
  inv.inventory->OnDrop(inv.grid(3));
  inv.frame(4);
  EXPECT_EQ(inv.state(), "q[. .] g[1x2 . . 3x1] m[. .]");
  // A stack growing by a drop keeps its mirror's widget and only changes the count.
  inv.fill({{1, 1, 1}}, {});
  ItemScript* shown = inv.inventory->itemIn(inv.mirror(1));
  inv.inventory->StartDrag(inv.grid(0));
  inv.inventory->OnDrop(inv.quick(1));
  inv.frame(4);
  EXPECT_EQ(inv.state(), "q[. 1x3] g[. . . 3x1] m[. 1x3]");
  EXPECT_EQ(inv.inventory->itemIn(inv.mirror(1)), shown);
}

TEST(Inventory, ADropWhoseStackWasTakenJustBeforeChangesNothing) {
  SmallInventory inv;
  inv.fill({}, {{1, 0, 1}, {3, 1, 2}});
  inv.inventory->StartDrag(inv.grid(0));
  // The picked-up stack runs out before the drop arrives.
  inv.inventory->itemIn(inv.grid(0))->StackItem(-1);
  inv.inventory->OnDrop(inv.grid(1));
  inv.inventory->OnDrop(inv.grid(0));
  EXPECT_EQ(inv.slots(inv.inventory->slotHolder), ". 3x2 . .");
  EXPECT_FALSE(inv.inventory->dragImg->object().activeSelf());
  EXPECT_FALSE(inv.inventory->from);
}

TEST(Inventory, ADropOnWhatIsNoSlotPutsTheStackBack) {
  SmallInventory inv;
  inv.fill({}, {{1, 0, 2}});
  inv.inventory->StartDrag(inv.grid(0));
  inv.inventory->OnDrop(inv.mirror(0));
  inv.inventory->OnDrop(nullptr);
  EXPECT_EQ(inv.state(), "q[. .] g[1x2 . . .] m[. .]");
  EXPECT_FALSE(inv.inventory->dragImg->object().activeSelf());
}

TEST(Inventory, SaveListsTheNonEmptySlotsOfTheChosenHolder) {
  SmallInventory inv;
  inv.fill({{3, 1, 2}}, {{1, 0, 4}, {6, 3, 1}});
  const std::vector<SlotData> grid{{1, 0, 4}, {6, 3, 1}};
  const std::vector<SlotData> quick{{3, 1, 2}};
  EXPECT_EQ(inv.inventory->SaveInventory(0), grid);
  EXPECT_EQ(inv.inventory->SaveInventory(1), quick);
  EXPECT_TRUE(inv.inventory->SaveInventory(7).empty());
  // What a save wrote comes back as it was.
  SmallInventory again;
  again.fill(inv.inventory->SaveInventory(1), inv.inventory->SaveInventory(0));
  EXPECT_EQ(again.state(), inv.state());
}

TEST(Inventory, ARestoreSkipsWhatNoSlotCanHoldAndTheFirstOfTwoForOneSlotWins) {
  SmallInventory inv;
  inv.fill({{3, 0, 2}, {1, 5, 1}}, {{99, 0, 1}, {1, -1, 2}, {1, 4, 2}, {1, 1, 0}, {1, 2, -3}, {2, 3, 2}, {4, 3, 1}});
  EXPECT_EQ(inv.state(), "q[3x2 .] g[. . . 2x2] m[3x2 .]");
  for (size_t i = 0; i < 4; ++i) EXPECT_LE(SmallInventory::widgets(inv.grid(i)), 1) << "slot " << i;
  for (const char* why :
       {"no item has that id", "no slot has that index", "an empty stack", "the slot is filled already"})
    EXPECT_TRUE(inv.log.contains(why)) << why << "\n" << inv.log.text();
}

TEST(ItemWidget, ItsCountShowsOnlyAboveOneAndItGoesAtNothing) {
  SmallInventory inv;
  inv.fill({}, {{1, 0, 1}, {1, 1, 3}});
  ItemScript* one = inv.inventory->itemIn(inv.grid(0));
  ItemScript* three = inv.inventory->itemIn(inv.grid(1));
  EXPECT_FALSE(one->amountText->object().activeSelf()) << "a stack of one has no count";
  ASSERT_TRUE(three->amountText->object().activeSelf());
  EXPECT_EQ(three->amountText->text, "3");
  three->StackItem(-1);
  EXPECT_EQ(three->amountText->text, "2");
  EXPECT_EQ(three->GetItemAmount(), 2);
  one->StackItem(-1);
  EXPECT_EQ(inv.inventory->itemIn(inv.grid(0)), nullptr) << "the slot reads empty at once";
  EXPECT_FALSE(one->object().activeSelf());
  inv.frame();
  EXPECT_EQ(inv.grid(0)->transform().childCount(), 0u) << "and the widget is gone by the next frame";
  // Its template's label holds 1 as a count would; a label emptied by hand changes nothing.
  three->amountText->text.clear();
  three->StackItem(1);
  EXPECT_EQ(three->amountText->text, "3");
}

// A picked-up stack is dimmed; put back, by a drop or by closing the gamepad's pick-up,
// it shows in its own item's tint again, not a tint every item shares.
TEST(Inventory, APutBackStackKeepsItsItemsTint) {
  SmallInventory inv;
  auto tinted = std::make_shared<ItemCls>();
  tinted->itemid = 50;
  tinted->categories = ItemCategories::Supply;
  tinted->changeColor = {1.0f, 0.5f, 0.4f, 1.0f};
  inv.inventory->ItemDatabase[50] = tinted;
  inv.inventory->selectColor = {1.0f, 1.0f, 1.0f, 0.4f};
  inv.fill({}, {{50, 0, 1}});
  UIImage* icon = inv.inventory->itemIn(inv.grid(0))->IconSource();
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->color, tinted->changeColor);
  inv.inventory->SelectedDrag(inv.grid(0));
  EXPECT_EQ(icon->color, inv.inventory->selectColor);
  inv.inventory->StopSelectDrag();
  EXPECT_EQ(icon->color, tinted->changeColor);
  inv.inventory->StartDrag(inv.grid(0));
  inv.inventory->OnDrop(inv.grid(0));
  EXPECT_EQ(icon->color, tinted->changeColor);
}

// A coin is pooled with its art below it; switching it on and off in play must not
// allocate, children and all.
TEST(CoinPool, HandingACoinOutAndTakingItBackAllocatesNothing) {
  if (!kCountingAllocations) GTEST_SKIP() << "allocations are not counted under the address sanitizer";
  SmallInventory inv;
  inv.inventory->coinprefeb.path = "World/Coin";
  inv.inventory->coinprefeb.asset = Content::instance().loadTemplate("World/Coin");
  inv.inventory->coinamount = 2;
  inv.inventory->InitItem();
  ASSERT_EQ(inv.inventory->coinpooling.size(), 2u);
  ASSERT_GT(inv.inventory->coinpooling[0]->transform().childCount(), 0u);
  long long during = 0;
  auto round = [&] {
    const long long before = allocations.load();
    SceneObject* coin = inv.inventory->VCoinPooling({1.0f, 2.0f});
    ASSERT_TRUE(coin);
    coin->setActive(false);
    during += allocations.load() - before;
    inv.frame();
  };
  round();
  round();
  during = 0;
  for (int i = 0; i < 20; ++i) round();
  EXPECT_EQ(during, 0);
}

} // namespace
} // namespace duskrun::test
