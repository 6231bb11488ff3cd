// What the stage places at its start (pickups, item boxes, treasures, advertisement
// boxes, the coin pool) and the coins it hands out.
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "manager/GameManager.h"
#include "stage/InventoryControl.h"
#include "stage/StageControl.h"

#include <algorithm>
#include <string>

namespace duskrun {
namespace {

// Every coin takes a size of its own in this range, on both axes.
constexpr float kCoinScaleMin = 0.3711035f;
constexpr float kCoinScaleMax = 0.45f;

bool contains(const std::vector<std::uint8_t>& list, int n) {
  // The cast wraps above 255, so 256 would match a saved 0. Callers check the number with numbered
  // first.
  return std::find(list.begin(), list.end(), static_cast<std::uint8_t>(n)) != list.end();
}

// Placement numbers are saved as bytes: a list longer than that would wrap into the
// numbers of earlier places.
bool numbered(int n, const char* kind) {
  if (n < InstanItem::kMaxPlacements) return true;
  // Logged only at exactly 256. InitItem leaves the current entry but goes on to the next with 257
  // and up, and those are refused without repeating the message.
  if (n == InstanItem::kMaxPlacements)
    logError("inventory: more than ", InstanItem::kMaxPlacements, " ", kind,
             " in this stage; the rest are left out, as a saved run could not tell them apart");
  return false;
}

} // namespace

SceneObject* InventoryControl::placeOne(const Template& source, Vec2 at, int n) {
  InstantiateOptions options;
  options.position = at;
  options.parent = parentobj.get();
  SceneObject* placed = instantiate(object().world(), source, options);
  if (placed) placed->setName(std::to_string(n));
  return placed;
}

void InventoryControl::InitItem() {
  int n = 0;
  for (const InstanItem& entry : instanitems) {
    for (const Vec2& at : entry.position) {
      // The count runs on through the entries: with 3 positions in the first and 2 in the second,
      // they get 0 to 2 and 3 to 4. Adding or reordering positions therefore changes which pickups
      // an older saved run takes as picked.
      const int number = n++;
      if (!numbered(number, "pickups")) break;
      // A taken pickup is not placed again, and still uses up its number.
      if (contains(itempicked, number) || !entry.itemprefeb) continue;
      placeOne(*entry.itemprefeb.get(), at, number);
    }
  }
  // Unlike pickups, these kinds are placed even when already opened, and are then told their
  // state. Each kind counts from 0 and has its own list.
  placeKind(instanitemboxs, itemboxunlocked, "item boxes", "Unlocked");
  placeKind(instantreasures, treasureunlocked, "treasures", "Unlocked");
  // An advertisement box keeps its door shut until its advertisement was watched.
  placeKind(instanads, adswatched, "advertisement boxes", "EnableDoorBlock", true);

  if (const Template* coin = coinprefeb.get()) {
    World& world = object().world();
    InstantiateOptions options;
    // The starting place hardly matters, as VCoinPooling moves a coin before switching it on.
    options.position = transform().position();
    for (short i = 0; i < coinamount; ++i)
      if (SceneObject* made = instantiate(world, *coin, options)) coinpooling.push_back(made->handle());
  } else if (coinamount > 0) {
    logError(object().path(), ": InventoryControl: ", coinamount, " coins asked for, but no coinprefeb");
  }
}

void InventoryControl::placeKind(const InstanItem& kind, const std::vector<std::uint8_t>& done, const char* what,
                                 const char* operation, bool untilDone) {
  const Template* source = kind.itemprefeb.get();
  if (!source) return;
  for (int n = 0; n < static_cast<int>(kind.position.size()); ++n) {
    if (!numbered(n, what)) break;
    SceneObject* placed = placeOne(*source, kind.position[static_cast<size_t>(n)], n);
    // A number found in done sends 1, or 0 with untilDone. An advertisement box not yet watched is
    // thus sent 1, and a watched one 0.
    const bool isDone = contains(done, n);
    if (placed)
      placed->sendRequired(operation, OpArg(untilDone ? static_cast<int>(!isDone) : static_cast<int>(isDone)));
  }
}

void InventoryControl::placeControllerLayout() {
  const GameManager* manager = GameManager::INSTANCE.get();
  // Other control types, and a scene without a game manager, keep the positions they were laid out
  // with.
  if (!manager || manager->controltype != 1) return;
  auto moveX = [](SceneObject* element, float x) {
    if (auto* rect = element ? element->getComponent<RectTransform>() : nullptr) rect->anchoredPosition.x = x;
  };
  moveX(supplyHolder.get(), controllersupplyx);
  const StageControl* stage = StageControl::INSTANCE.get();
  if (stage && stage->hud.ctrsigns.size() > 8) moveX(stage->hud.ctrsigns[8].get(), controllersignx);
}

SceneObject* InventoryControl::VCoinPooling(Vec2 point, Vec2 pointoffset) {
  for (const Handle<SceneObject>& pooled : coinpooling) {
    SceneObject* coin = pooled.get();
    // An inactive coin is a free one, so switching a coin off is all it takes to return it to the
    // pool. Handles to destroyed coins are passed over, and the pool does not grow when all are in
    // use.
    if (!coin || coin->activeSelf()) continue;
    coin->transform().setPosition(point + pointoffset);
    coin->transform().setDepth(0.0f);
    const float scale = Engine::current().random().range(kCoinScaleMin, kCoinScaleMax);
    coin->transform().setLocalScale({scale, scale});
    // Switched on last, so anything that runs on activation finds the coin at its final position
    // and scale.
    coin->setActive(true);
    return coin;
  }
  return nullptr;
}

void InventoryControl::ClearVCoin() {
  World& world = object().world();
  for (const Handle<SceneObject>& pooled : coinpooling)
    if (SceneObject* coin = pooled.get()) world.destroy(coin);
  // Coins still flying were destroyed as well; with the list empty, VCoinPooling returns null.
  coinpooling.clear();
}

} // namespace duskrun
