// The sandbox's pickups go into the quick slots, and the quick-slot keys use them: a
// supply heals, fills mana or shields the hero, once per press, with one sound, and
// only while the hero can act. The open panel shows an item's details in the player's
// language, and its stacks move by finger and by the gamepad.
#include "StageFixture.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIText.h"
#include "manager/GameManager.h"
#include "stage/InventoryControl.h"
#include "stage/ItemScript.h"
#include "stage/PlayerUIController.h"
#include "stage/SupplyCls.h"

#include <functional>
#include <string>

namespace duskrun::test {
namespace {

// Plays the inventory inside an opened stage: items come from a pickup or from give, are used or
// moved by key, finger or gamepad command, and the outcome is read from the hero's state, the
// stacks and the recorded sounds. The helpers quick, mirror and grid read the three slot rows, and
// heard counts a sound and then forgets all recorded ones, so it is called once before an action
// to start afresh. Tests of the panel call openPanel first, which stops scaled time. One small
// potion takes the hero from 40 to 70 hp, the number most use checks rely on.
constexpr int kSmallPotion = 1;
constexpr int kGuardCharm = 4;
constexpr int kOldKey = 6;
// Where the sandbox's first pickup (the small potion, placement 0) lies.
constexpr Vec2 kPotionAt{7.5f, 3.2f};

class QuickSlots : public StageFixture {
protected:
  // Goes through StageControl::INSTANCE on every call, so this and the helpers below work only
  // after openStage.
  InventoryControl& inventory() { return *StageControl::INSTANCE->inventory; }
  // The names of the holders do not show their roles: shotcutHolder has the quick slots,
  // supplyHolder their HUD mirrors and slotHolder the grid. Each helper gives null for an empty
  // slot.
  ItemScript* quick(size_t i) { return inventory().itemIn(inventory().slotAt(inventory().shotcutHolder, i)); }
  ItemScript* mirror(size_t i) { return inventory().itemIn(inventory().slotAt(inventory().supplyHolder, i)); }
  ItemScript* grid(size_t i) { return inventory().itemIn(inventory().slotAt(inventory().slotHolder, i)); }
  SceneObject* gridSlot(size_t i) { return inventory().slotAt(inventory().slotHolder, i); }
  bool give(int id) { return inventory().AddToInventory(inventory().itemOf(id)); }
  // Plays of one sound effect since the last call.
  int heard(const std::string& clip) {
    RecordingAudioBackend* audio = AudioSystem::current() ? AudioSystem::current()->recording() : nullptr;
    // -1 rather than 0, so that a check for silence fails when nothing is being recorded instead
    // of passing by accident.
    if (!audio) return -1;
    int n = 0;
    // Matches any part of the clip name, so "sfx_item" counts both sfx_item_use and
    // sfx_item_discard.
    for (const AudioEvent& e : audio->events())
      n += e.kind == AudioEvent::Kind::Play && e.clip.find(clip) != std::string::npos;
    // Clears every event, not just the matching ones; a second sound from the same action can no
    // longer be counted after this.
    audio->clear();
    return n;
  }
  // The panel as the inventory key opens it: play frozen, the panel up.
  void openPanel() {
    // Flag, time scale and panel are set separately here, so a test that closes the panel has to
    // reset the flag itself.
    StageControl::INSTANCE->isopeninventory = true;
    engine().time().timeScale = 0.0f;
    inventory().getComponent<UIPanel>()->setOpen(true);
    frames(2);
  }
  Vec2 centreOf(SceneObject* element) { return element->getComponent<RectTransform>()->rect().center(); }
};

TEST_F(QuickSlots, ThePotionTakenIsUsedByTheLeftKeyOnce) {
  openStage(0);
  // Low enough that a heal of 30 shows in full, as 70.
  state().setHp(40.0f);
  heard("");
  placeHero(kPotionAt, 0.3);
  ASSERT_TRUE(quick(0)) << "the potion went into quick slot 0\n" << log_.text();
  EXPECT_EQ(quick(0)->item()->itemid, kSmallPotion);
  ASSERT_TRUE(mirror(0)) << "and its HUD mirror";
  EXPECT_EQ(heard("sfx_pickup"), 1);
  // Holds the placement's index in the stage, 0, and not the item's id, which is 1.
  EXPECT_EQ(inventory().itempicked, std::vector<std::uint8_t>{0});
  press("UseSuppL");
  EXPECT_FLOAT_EQ(state().hp, 70.0f);
  EXPECT_EQ(heard("sfx_item_use"), 1) << "one sound for one use";
  EXPECT_FALSE(quick(0));
  EXPECT_FALSE(mirror(0));
  EXPECT_FALSE(inventory().useitem) << "the detail panel is not left pointing at a quick slot";
  // A second press finds nothing.
  press("UseSuppL");
  EXPECT_FLOAT_EQ(state().hp, 70.0f);
  EXPECT_EQ(heard("sfx_item_use"), 0);
}

TEST_F(QuickSlots, TheNorthKeyInThePanelLaterUsesOnlyWhatThePanelShows) {
  openStage(0);
  ASSERT_TRUE(give(kSmallPotion));
  // The second potion joins the first in quick slot 0, so one is left after the key press and a
  // wrong use would have something to consume.
  ASSERT_TRUE(give(kSmallPotion));
  state().setHp(40.0f);
  press("UseSuppL");
  ASSERT_FLOAT_EQ(state().hp, 70.0f);
  openPanel();
  heard("");
  // No slot was selected in the panel, and the earlier key press must not count as a selection.
  StageControl::INSTANCE->hud.p_uicontroller->CtrUseItem();
  EXPECT_FLOAT_EQ(state().hp, 70.0f) << "the panel shows nothing, so nothing is used";
  EXPECT_EQ(heard("sfx_item_use"), 0);
  EXPECT_EQ(quick(0)->amount, 1);
}

TEST_F(QuickSlots, TheKeysAreRefusedWhileTheHeroCannotAct) {
  openStage(0);
  GameManager& manager = *GameManager::INSTANCE;
  struct Case {
    const char* name;
    std::function<void(bool)> set;
    // The HUD mirrors (a tap) use a quick slot without the keys' guards, but never for
    // a dead hero or after the stage is won.
    bool mirrorRefuses;
  };
  // The cases run one after another in a single stage, so each needs a setter that can also undo
  // its condition.
  const Case cases[] = {
      {"Dead", [&](bool on) { motor()->isdead = on; }, true},
      {"Paused", [&](bool on) { manager.ispause = on; }, false},
      {"AwaitingRevive", [&](bool on) { state().waitrevive = on; }, false},
      {"Won", [&](bool on) { manager.isvictory = on; }, true},
      {"InventoryOpen", [&](bool on) { StageControl::INSTANCE->isopeninventory = on; }, false},
      {"MapShown", [&](bool on) { StageControl::INSTANCE->isopenmap = on; }, false},
      {"BossWalkIn", [&](bool on) { motor()->startbossfight = on; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().setHp(40.0f);
    // The last press of each round uses this potion up, so every round starts with an empty slot
    // and the amount of 1 checked below holds.
    ASSERT_TRUE(give(kSmallPotion));
    c.set(true);
    heard("");
    press("UseSuppL");
    // Tapped only where the mirror refuses too; in the other cases the tap would use the potion
    // and spoil the checks.
    if (c.mirrorRefuses) StageControl::INSTANCE->EvtShotcut(0);
    // Undone before the checks, so the condition does not stay set if one of them ends the test
    // early.
    c.set(false);
    EXPECT_FLOAT_EQ(state().hp, 40.0f);
    EXPECT_EQ(heard("sfx_item_use"), 0);
    ASSERT_TRUE(quick(0));
    EXPECT_EQ(quick(0)->amount, 1);
    // Able again, the key works.
    press("UseSuppL");
    // Shows that the condition alone stopped the first press: the same potion heals as soon as it
    // is lifted.
    EXPECT_FLOAT_EQ(state().hp, 70.0f);
  }
}

TEST_F(QuickSlots, TheRightKeyUsesQuickSlot1AndTheCharmShieldsForFiveSeconds) {
  openStage(0);
  ASSERT_TRUE(give(kSmallPotion));
  // A different item takes the next free quick slot, which puts the charm under the right key.
  ASSERT_TRUE(give(kGuardCharm));
  press("UseSuppR");
  EXPECT_TRUE(motor()->isshield);
  EXPECT_TRUE(quick(0)) << "the left slot is untouched";
  EXPECT_FALSE(quick(1));
  // The checks at 4.8 s and 5.2 s lie on both sides of the five seconds, with 0.2 s to spare for
  // frame steps.
  seconds(4.8);
  EXPECT_TRUE(motor()->isshield);
  seconds(0.4);
  EXPECT_FALSE(motor()->isshield);
}

TEST_F(QuickSlots, AQuestItemIsNeitherUsedNorThrownAwayByAnyKey) {
  openStage(0);
  ASSERT_TRUE(give(kOldKey));
  heard("");
  press("UseSuppL");
  // Selecting the key makes it the item the panel acts on, so the two calls below are refused
  // because of its kind and not for want of a selection.
  inventory().SelectedItem(inventory().slotAt(inventory().shotcutHolder, 0));
  inventory().EvtUse();
  inventory().EvtRemove();
  ASSERT_TRUE(quick(0));
  EXPECT_EQ(quick(0)->amount, 1);
  EXPECT_TRUE(mirror(0));
  // One partial name covers the use and the discard sound together.
  EXPECT_EQ(heard("sfx_item"), 0);
}

TEST_F(QuickSlots, AShortcutIndexPastTheMirrorsDoesNothing) {
  openStage(0);
  ASSERT_TRUE(give(kSmallPotion));
  state().setHp(40.0f);
  // There are two mirrors, 0 and 1, so 2 is the first index past the end; -1 checks the other
  // side.
  for (int index : {-1, 2, 99}) inventory().EvtUseShotcut(index);
  EXPECT_FLOAT_EQ(state().hp, 40.0f);
  EXPECT_EQ(quick(0)->amount, 1);
}

TEST_F(QuickSlots, TheDetailPanelUsesAndThrowsAwayWhatItShows) {
  openStage(0);
  // Three potions in one stack, spent one by one below: thrown away, used by the gamepad command,
  // used by the button.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(give(kSmallPotion));
  state().setHp(40.0f);
  openPanel();
  inventory().SelectedItem(inventory().slotAt(inventory().shotcutHolder, 0));
  EXPECT_TRUE(inventory().btnuse->activeSelf());
  heard("");
  inventory().EvtRemove();
  EXPECT_EQ(heard("sfx_item_discard"), 1);
  EXPECT_FLOAT_EQ(state().hp, 40.0f) << "thrown away, not used";
  EXPECT_EQ(quick(0)->amount, 2);
  // The mirror already agrees with no frame in between, unlike after a drag, where it catches up
  // later.
  EXPECT_EQ(mirror(0)->amount, 2);
  StageControl::INSTANCE->hud.p_uicontroller->CtrUseItem();
  EXPECT_EQ(heard("sfx_item_use"), 1);
  EXPECT_FLOAT_EQ(state().hp, 70.0f) << "used while the panel freezes play";
  EXPECT_EQ(mirror(0)->amount, 1);
  inventory().EvtUse();
  EXPECT_EQ(heard("sfx_item_use"), 1);
  EXPECT_FALSE(quick(0));
  EXPECT_FALSE(mirror(0));
  EXPECT_FALSE(inventory().displayImg->object().activeSelf()) << "the last one empties the detail panel";
  EXPECT_FALSE(inventory().btnuse->activeSelf());
  // The emptied panel has nothing selected, so one more use is silent.
  inventory().EvtUse();
  EXPECT_EQ(heard("sfx_item_use"), 0);
}

TEST_F(QuickSlots, DetailsInThePlayersLanguageWithButtonsOnlyForSupplies) {
  openStage(1);
  ASSERT_TRUE(give(kSmallPotion));
  ASSERT_TRUE(give(kOldKey));
  openPanel();
  GameManager& manager = *GameManager::INSTANCE;
  const ItemCls& potion = *inventory().itemOf(kSmallPotion);
  for (std::uint8_t language : {std::uint8_t{0}, std::uint8_t{1}}) {
    SCOPED_TRACE(int(language));
    manager.language = language;
    // Selected again after each change of language, because the check is on the text written by a
    // selection.
    inventory().SelectedItem(inventory().slotAt(inventory().shotcutHolder, 0));
    EXPECT_EQ(inventory().txtDesc->text, language == 0 ? potion.description : potion.khdescription);
    EXPECT_TRUE(inventory().displayImg->object().activeSelf());
    EXPECT_TRUE(inventory().btnuse->activeSelf() && inventory().btnremove->activeSelf());
  }
  inventory().SelectedItem(inventory().slotAt(inventory().shotcutHolder, 1));
  EXPECT_FALSE(inventory().btnuse->activeSelf() || inventory().btnremove->activeSelf()) << "a quest item";
  // Both items fit into the quick slots, so the whole grid is empty and slot 5 can stand for any
  // empty slot.
  inventory().SelectedItem(gridSlot(5));
  EXPECT_FALSE(inventory().displayImg->object().activeSelf()) << "an empty slot clears the panel";
  EXPECT_TRUE(inventory().txtDesc->text.empty());
  EXPECT_FALSE(inventory().useitem);
}

TEST_F(QuickSlots, AFingerDragsAStackAcrossThePanel) {
  openStage(0);
  // A stack holds five, so seven potions make 5 in quick slot 0 and 2 in quick slot 1. With both
  // taken, the old key goes to grid slot 0.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(give(kSmallPotion));
  ASSERT_TRUE(give(kOldKey));
  ASSERT_TRUE(grid(0) && grid(0)->item()->itemid == kOldKey);
  openPanel();
  // Quick slot 1's two potions onto the key: they change places, and the mirror follows.
  const Vec2 from = centreOf(inventory().slotAt(inventory().shotcutHolder, 1));
  const Vec2 to = centreOf(gridSlot(0));
  finger(ScriptedInput::Kind::FingerDown, 1, from);
  // The stop halfway shows the drag icon while the stack is still in the air, before any slot is
  // reached.
  finger(ScriptedInput::Kind::FingerMove, 1, (from + to) * 0.5f);
  EXPECT_TRUE(inventory().dragImg->object().activeSelf());
  EXPECT_NEAR(centreOf(&inventory().dragImg->object()).x, ((from + to) * 0.5f).x, 1.0f) << "the icon follows";
  finger(ScriptedInput::Kind::FingerMove, 1, to);
  finger(ScriptedInput::Kind::FingerUp, 1, to);
  EXPECT_FALSE(inventory().dragImg->object().activeSelf());
  ASSERT_TRUE(grid(0) && quick(1));
  EXPECT_EQ(grid(0)->item()->itemid, kSmallPotion);
  EXPECT_EQ(grid(0)->amount, 2);
  EXPECT_EQ(quick(1)->item()->itemid, kOldKey);
  // The stacks have already changed places, but the mirror follows after a short delay in real
  // time, which passes although the panel has stopped play.
  frames(4);
  ASSERT_TRUE(mirror(1));
  EXPECT_EQ(mirror(1)->item()->itemid, kOldKey);
}

TEST_F(QuickSlots, TheGamepadPicksUpAStackAndPutsItDownOnTheSelectedSlot) {
  openStage(0);
  // Eleven potions make 5 and 5 in the quick slots and leave 1 for grid slot 0, the stack that is
  // carried below.
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(give(kSmallPotion));
  openPanel();
  ASSERT_TRUE(grid(0));
  ASSERT_EQ(grid(0)->amount, 1);
  PlayerUIController& pad = *StageControl::INSTANCE->hud.p_uicontroller;
  UISystem& ui = *UISystem::current();
  // The panel opens on its first slot; west picks its stack up ...
  ui.setSelected(gridSlot(0)->getComponent<Selectable>());
  // The same command picks up and puts down; isselectdrag tells which of the two the next call
  // will do.
  pad.CtrSelectDrag();
  EXPECT_TRUE(inventory().isselectdrag);
  EXPECT_TRUE(inventory().dragImg->object().activeSelf());
  // ... the icon follows the selection in real time though play is frozen ...
  ui.setSelected(gridSlot(4)->getComponent<Selectable>());
  EXPECT_FALSE(inventory().displayImg->object().activeSelf()) << "no details while a stack is held";
  // The icon moves over real time, so it needs a few frames before its position can be compared.
  frames(4);
  EXPECT_NEAR(centreOf(&inventory().dragImg->object()).x, centreOf(gridSlot(4)).x, 0.5f);
  // ... and west again puts it down there.
  pad.CtrSelectDrag();
  EXPECT_FALSE(inventory().isselectdrag);
  EXPECT_FALSE(grid(0));
  ASSERT_TRUE(grid(4));
  EXPECT_EQ(grid(4)->amount, 1);
  // Closing the panel with a stack held puts it back where it was.
  ui.setSelected(gridSlot(4)->getComponent<Selectable>());
  pad.CtrSelectDrag();
  // Closing ends the pick-up without a second command, and the potion stays in slot 4.
  inventory().getComponent<UIPanel>()->setOpen(false);
  EXPECT_FALSE(inventory().isselectdrag);
  EXPECT_FALSE(inventory().dragImg->object().activeSelf());
  EXPECT_TRUE(grid(4));
  // With the panel closed the commands do nothing.
  StageControl::INSTANCE->isopeninventory = false;
  // Slot 4 still has its potion, so it is not an empty grid that keeps the command from picking
  // something up.
  pad.CtrSelectDrag();
  EXPECT_FALSE(inventory().isselectdrag);
}

} // namespace
} // namespace duskrun::test
