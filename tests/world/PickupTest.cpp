// What lies in the stage: coins burst out of what drops them, wait, home in on the
// hero and bank themselves; items go into the inventory on touch, once, and stay with
// the inventory full; a continued run places only what was not taken; the map hands
// the inventory its numbered placements.
#include "StageFixture.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TiledMap.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/UIText.h"
#include "manager/GameManager.h"
#include "save/SaveLoadHandler.h"
#include "save/SaveManager.h"
#include "stage/InventoryControl.h"
#include "stage/ItemScript.h"
#include "stage/WorldAnchor.h"
#include "world/Pickupable.h"
#include "world/StageMap.h"

#include <cmath>
#include <set>
#include <string>

namespace duskrun::test {
namespace {

// The seconds one step() counts for in the sums below. It has to agree with the fixture's own
// step, or the expected speeds and times no longer fit.
constexpr float kStep = 0.02f;
constexpr Vec2 kOpenGround{30.0f, 3.2f};
constexpr Vec2 kPotionAt{7.5f, 3.2f};

// The helpers reach the stage through StageControl::INSTANCE, so each test opens its stage before
// using them.
class Pickups : public StageFixture {
protected:
  InventoryControl& inventory() { return *StageControl::INSTANCE->inventory; }
  double coins() { return GameManager::INSTANCE->playdata.Result.coin; }
  // Null when the pool has no coin to give; the pool test counts on that.
  Pickupable* coinAt(Vec2 at) {
    SceneObject* coin = StageControl::INSTANCE->VCoinPooling(at);
    return coin ? coin->getComponent<Pickupable>() : nullptr;
  }
  Vec2 at(const Pickupable* p) { return p->transform().position(); }
  float distance(Vec2 a, Vec2 b) { return std::sqrt((a - b).sqrLength()); }
  std::vector<Pickupable*> pickupables() {
    std::vector<Pickupable*> out;
    for (SceneObject* o : engine().world().allObjects())
      if (auto* p = o->getComponent<Pickupable>()) out.push_back(p);
    return out;
  }
  // Placed items are named by their number in the map, so "0" is the potion. Destroyed ones are
  // passed over, so a taken item counts as gone even if the world still lists it.
  SceneObject* placed(const std::string& name) {
    for (Pickupable* p : pickupables())
      if (!p->isCoin() && p->object().name() == name && !p->object().isDestroyed()) return &p->object();
    return nullptr;
  }
  // Makes the callback that writes a saved run before the stage opens. The run is captured by
  // value because the callback is called later, and the data folder is set first so that the save
  // lands in it.
  static std::function<void(const std::filesystem::path&)> withRun(mPlay run) {
    return [run](const std::filesystem::path& dir) {
      DataFolder::set(dir);
      SaveManager store;
      SaveLoadHandler handler(store);
      handler.InitSaveHandler();
      handler.SaveGamePlay(run);
    };
  }
};

TEST_F(Pickups, ACoinBurstsUntouchableForASecondWaitsAQuarterThenHomesAt22UnitsASecond) {
  openStage(0);
  placeHero(kOpenGround);
  // The point coins home in on: one unit above the hero's position, not the position itself.
  const Vec2 target = position() + Vec2{0.0f, 1.0f};
  // Dropped on the hero itself: the burst cannot be taken.
  Pickupable* coin = coinAt(position() + Vec2{0.0f, 1.0f});
  ASSERT_TRUE(coin);
  const Vec2 dropped = at(coin);
  int steps = 0;
  // The limit of 100 steps, two seconds, makes a burst that never ends fail the test instead of
  // hanging it.
  while (coin->delay <= coin->splashtime && steps < 100) {
    EXPECT_FALSE(coin->bc->enabled()) << "step " << steps;
    step();
    ++steps;
  }
  // The margin allows two steps of 0.02 either way, as the burst ends on a whole step.
  EXPECT_NEAR(steps * kStep, 1.0, 0.041) << "about a second of burst";
  const Vec2 flown = at(coin) - dropped;
  // The burst is a straight flight at constant speed, so the way flown is offset times speed times
  // time.
  EXPECT_NEAR(flown.x, coin->splashoffset.x * coin->splashspeed * steps * kStep, 1e-3f);
  EXPECT_NEAR(flown.y, coin->splashoffset.y * coin->splashspeed * steps * kStep, 1e-3f);
  EXPECT_LE(std::fabs(coin->splashoffset.x), 1.5f);
  EXPECT_LE(std::fabs(coin->splashoffset.y), 1.5f);
  // Where it ended its burst it may be on the hero already; move it well away.
  coin->transform().setPosition(target + Vec2{9.0f, 0.0f});
  const Vec2 parked = at(coin);
  // 0.22 seconds stays inside the quarter's wait; the 0.08 further down brings it to 0.30, past
  // the end of it.
  seconds(0.22);
  EXPECT_EQ(at(coin), parked) << "it waits a quarter of a second";
  EXPECT_DOUBLE_EQ(coins(), 0.0);
  seconds(0.08);
  ASSERT_NE(at(coin), parked) << "then homes in";
  const float before = distance(at(coin), target);
  step();
  // 22 units a second over one step of 0.02 is 0.44 units closer.
  EXPECT_NEAR(before - distance(at(coin), target), 22.0f * kStep, 1e-3f);
  // Nine units at 22 a second take about 0.41 seconds, so one second is ample for the coin to
  // arrive.
  seconds(1.0);
  EXPECT_DOUBLE_EQ(coins(), 1.0) << "and is banked on touch";
  EXPECT_FALSE(coin->object().activeSelf()) << "back in its pool";
  EXPECT_EQ(coin->amount, 1);
  // The timer is back at zero, so the next drop of this coin starts with a full burst.
  EXPECT_FLOAT_EQ(coin->delay, 0.0f);
}

TEST_F(Pickups, ACoinCloserThanOneStepArrivesExactlyAndIsBankedOnce) {
  openStage(0);
  placeHero(kOpenGround);
  Pickupable* coin = coinAt(position() + Vec2{6.0f, 1.0f});
  ASSERT_TRUE(coin);
  // Past the second of burst and the quarter's wait, so the collider is on and the coin is homing.
  seconds(1.35);
  ASSERT_TRUE(coin->bc->enabled());
  const Vec2 target = position() + coin->magnetoffset;
  // About 0.32 units away, less than the 0.44 a step covers: a coin moved by the full step would
  // fly past the target.
  coin->transform().setPosition(target + Vec2{0.3f, 0.1f});
  step();
  EXPECT_EQ(at(coin), target);
  frames(2);
  EXPECT_DOUBLE_EQ(coins(), 1.0);
  // A second touch of a taken coin, and of one already back in its pool, bank nothing.
  coin->Pick();
  EXPECT_DOUBLE_EQ(coins(), 1.0);
}

TEST_F(Pickups, TwoTouchesInOneStepTakeTheSameThingOnce) {
  openStage(0);
  Pickupable* coin = coinAt(kOpenGround + Vec2{10.0f, 5.0f});
  ASSERT_TRUE(coin);
  coin->Pick();
  coin->Pick();
  EXPECT_DOUBLE_EQ(coins(), 1.0);
  SceneObject* potion = placed("0");
  ASSERT_TRUE(potion);
  auto* item = potion->getComponent<Pickupable>();
  item->Pick();
  item->Pick();
  // A slot reads as item, slot number, amount: one of item 1 in slot 0. SaveInventory(1) gives the
  // quick slots, SaveInventory(0) the other ones.
  EXPECT_EQ(inventory().SaveInventory(1), (std::vector<SlotData>{{1, 0, 1}})) << "one potion, not two";
  // The potion's number in the map is noted once as well, however often it is touched.
  EXPECT_EQ(inventory().itempicked, std::vector<std::uint8_t>{0});
}

TEST_F(Pickups, EveryCoinTakesItsOwnSizeAndKeepsWholePixels) {
  openStage(0);
  std::set<float> sizes;
  // Thirty stays below the pool's 40, so no coin comes back null.
  for (int i = 0; i < 30; ++i) {
    Pickupable* coin = coinAt(kOpenGround + Vec2{40.0f, 6.0f});
    ASSERT_TRUE(coin);
    const Vec2 scale = coin->transform().localScale();
    EXPECT_EQ(scale.x, scale.y);
    EXPECT_GE(scale.x, 0.3711035f);
    EXPECT_LE(scale.x, 0.45f);
    sizes.insert(scale.x);
    // The art's own scale cancels the coin's, so the size differs from coin to coin while the
    // picture is not resampled.
    EXPECT_NEAR(coin->art->transform().lossyScale().x, 1.0f, 1e-5f) << "its art at one pixel a pixel";
  }
  // Sizes are drawn at random, so a few repeats among the thirty are allowed.
  EXPECT_GT(sizes.size(), 20u);
}

TEST_F(Pickups, ThePoolHandsOutWhatIsFreeAndNothingAfterTheBossStarts) {
  openStage(0);
  const size_t pool = inventory().coinpooling.size();
  ASSERT_EQ(pool, 40u) << "the sandbox's 40 coins";
  // Takes 37 of the 40 and leaves three free for the count below.
  for (size_t i = 0; i + 3 < pool; ++i) ASSERT_TRUE(coinAt(kOpenGround + Vec2{40.0f, 8.0f}));
  int given = 0;
  for (int i = 0; i < 5; ++i) given += coinAt(kOpenGround + Vec2{40.0f, 8.0f}) != nullptr;
  EXPECT_EQ(given, 3) << "five asked of three free coins";
  // Starting the boss empties the pool, and a later request gets null.
  StageControl::INSTANCE->bossroad.InitBoss();
  EXPECT_TRUE(inventory().coinpooling.empty());
  EXPECT_FALSE(StageControl::INSTANCE->VCoinPooling(kOpenGround));
  frames(1);
  // The four are the sandbox's placed items, numbers 0 to 3.
  EXPECT_EQ(pickupables().size(), 4u) << "the flying coins are gone; the items lying about stay";
}

TEST_F(Pickups, WithoutAHeroTheMagnetWaits) {
  openStage(0);
  placeHero(kOpenGround);
  Pickupable* coin = coinAt(position() + Vec2{8.0f, 1.0f});
  ASSERT_TRUE(coin);
  // The burst is over but the wait is not, so the hero goes missing just before the coin would set
  // off.
  seconds(1.1);
  Handle<IHero> hero = StageControl::INSTANCE->player;
  StageControl::INSTANCE->player.reset();
  // Now 1.4 seconds in, past burst and wait: only the missing hero keeps the coin in place.
  seconds(0.3);
  const Vec2 waiting = at(coin);
  seconds(0.3);
  EXPECT_EQ(at(coin), waiting);
  StageControl::INSTANCE->player = hero;
  seconds(0.1);
  EXPECT_NE(at(coin), waiting);
}

TEST_F(Pickups, AFullInventoryLeavesTheItemAndSaysSoOnceAboveTheHero) {
  openStage(0);
  // Adds one and the same item until the inventory refuses it, which leaves no room for the
  // potion.
  while (inventory().AddToInventory(inventory().itemOf(4))) {
  }
  SceneObject* message = StageControl::INSTANCE->inventoryfulltext.get();
  ASSERT_TRUE(message);
  placeHero(kPotionAt + Vec2{-3.0f, 0.0f});
  // Stepping onto the potion where it lies.
  const float standing = position().y;
  // Moved straight onto the potion at the height the hero stood at, so the touch happens at a
  // known place and the message's position can be checked.
  motor()->transform().setPosition({kPotionAt.x, standing});
  frames(3);
  auto* anchor = message->getComponent<WorldAnchor>();
  auto* animation = message->getComponent<Animator>();
  ASSERT_TRUE(anchor && animation);
  EXPECT_TRUE(animation->currentState().isName(StageControl::kInventoryFullText));
  const Vec2 shownAt = anchor->worldpoint;
  EXPECT_NEAR(shownAt.x, kPotionAt.x, 0.01f);
  EXPECT_NEAR(shownAt.y, standing + 2.0f, 0.01f);
  const auto* label = message->getComponentInChildren<UIText>(true);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, "Inventory Full");
  ASSERT_TRUE(placed("0")) << "the potion stays where it lies";
  // Off it and straight back on while the message still rises: it is not started over.
  const float time = animation->currentState().normalizedTime;
  placeHero(kPotionAt + Vec2{3.0f, 0.0f}, 0.1);
  placeHero(kPotionAt, 0.1);
  // A message started over would have dropped back towards zero, and its anchor would have moved
  // to the new touch.
  EXPECT_GT(animation->currentState().normalizedTime, time);
  EXPECT_EQ(anchor->worldpoint, shownAt);
  EXPECT_TRUE(placed("0"));
  // An item left lying must not be noted as taken, or a continued run would leave it out.
  EXPECT_TRUE(inventory().itempicked.empty());
}

TEST_F(Pickups, AContinuedRunPlacesOnlyWhatWasNotTakenAndGivesTheSlotsBack) {
  mPlay run;
  run.stageid = 0;
  run.characterid = 0;
  run.posx = 30.0f;
  run.posy = 3.2f;
  run.hp = 50.0f;
  // Numbers of placements in the map, not kinds of item: this one says placement 1 is gone.
  run.ItemPicked = {1};
  run.itemSlot = {{6, 2, 1}};
  run.shotcutSlot = {{1, 0, 3}};
  openStage(0, "Stage/sandbox", "1", {{"continue", ""}}, withRun(run));
  EXPECT_TRUE(placed("0"));
  EXPECT_FALSE(placed("1")) << "the vial was taken";
  EXPECT_TRUE(placed("2")) << "and the numbers after it stay as they were";
  EXPECT_TRUE(placed("3"));
  // The restored list is kept, so the next save still knows the vial was taken.
  EXPECT_EQ(inventory().itempicked, std::vector<std::uint8_t>{1});
  EXPECT_EQ(inventory().SaveInventory(0), run.itemSlot);
  EXPECT_EQ(inventory().SaveInventory(1), run.shotcutSlot);
  ItemScript* shown = inventory().itemIn(inventory().slotAt(inventory().supplyHolder, 0));
  ASSERT_TRUE(shown) << "the quick slot's mirror comes back too";
  EXPECT_EQ(shown->amount, 3);
}

TEST_F(Pickups, APickupTakenAtOnceInAContinuedRunDoesNotLandInASavedSlot) {
  mPlay run;
  run.stageid = 0;
  run.posx = kPotionAt.x;
  run.posy = kPotionAt.y;
  run.hp = 50.0f;
  // Standing on the potion, with a saved vial in quick slot 0.
  run.shotcutSlot = {{3, 0, 2}};
  openStage(0, "Stage/sandbox", "1", {{"continue", ""}}, withRun(run));
  // Time for the hero to touch the potion he starts on.
  seconds(0.5);
  // The saved stack keeps slot 0 and the potion goes to the next free one, slot 1.
  EXPECT_EQ(inventory().SaveInventory(1), (std::vector<SlotData>{{3, 0, 2}, {1, 1, 1}}));
  for (size_t i = 0; i < 2; ++i) {
    const SceneObject* slot = inventory().slotAt(inventory().shotcutHolder, i);
    // Counts the stacks lying in the slot's object itself, so two sharing one slot would show up
    // here.
    int stacks = 0;
    for (const Transform* child : slot->transform().children())
      stacks += child->object().getComponent<ItemScript>() != nullptr;
    EXPECT_EQ(stacks, 1) << "quick slot " << i;
  }
}

// The map hands its numbered placements to the stage's inventory.
TEST_F(Pickups, TheMapNumbersPlacementsAndRefusesMoreThanASaveCanTell) {
  openStage(0);
  InventoryControl& items = inventory();
  // Empties the list the sandbox filled, so the indexes below count this map's placements alone.
  items.instanitems.clear();
  std::string objects;
  for (int i = 0; i < 258; ++i)
    objects += std::string(objects.empty() ? "" : ",") + R"({"id": )" + std::to_string(i + 1) +
               R"(, "type": "Pickup", "point": true, "x": )" + std::to_string(16 * i) +
               R"(, "y": 32, "properties": [{"name": "template", "type": "string", "value": "World/Pickups/OldKey"}]})";
  objects += R"(, {"id": 900, "type": "Treasure", "point": true, "x": 8, "y": 16, "properties":
                 [{"name": "template", "type": "string", "value": "World/Pickups/SunRelic"},
                  {"name": "Pickupable.amount", "type": "int", "value": 2}]})";
  const auto doc = nlohmann::json::parse(R"({"width": 400, "height": 4, "tilewidth": 16, "tileheight": 16,
    "layers": [{"type": "objectgroup", "name": "Items", "objects": [)" +
                                         objects + "]}]}");
  std::vector<std::string> errors;
  auto map = parseTiledMap(doc, "Stage/many.tmj", errors);
  ASSERT_TRUE(map);
  auto* builder = StageControl::INSTANCE->getComponent<StageMap>();
  ASSERT_TRUE(builder);
  builder->errors.clear();
  builder->build(*map);
  // Taken items are saved as one-byte numbers, 0 to 255, which makes 256 the limit. The objects
  // with ids 257 and 258 are reported and left out.
  ASSERT_EQ(items.instanitems.size(), 256u);
  // Map pixels with y down become units of 16 pixels with y up: x is 48 / 16 = 3, and y is (64 -
  // 32) / 16 = 2 in a map 64 pixels high.
  EXPECT_EQ(items.instanitems[3].position, (std::vector<Vec2>{Vec2{3.0f, 2.0f}}));
  EXPECT_EQ(items.instantreasures.position, (std::vector<Vec2>{Vec2{0.5f, 3.0f}}));
  std::string all;
  for (const auto& e : builder->errors) all += e + "\n";
  EXPECT_NE(all.find("objects.257: Pickup: a stage holds at most 256"), std::string::npos) << all;
  EXPECT_NE(all.find("objects.258: Pickup"), std::string::npos) << all;
  // Only the override is refused; the treasure itself was still placed, as checked above.
  EXPECT_NE(all.find("objects.900: properties.Pickupable.amount"), std::string::npos) << all;
}

} // namespace
} // namespace duskrun::test
