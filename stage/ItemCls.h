#pragma once
// An item the hero can carry or bank: a data asset under "SO/Item", keyed by its id.
// A plain item is a coin: using it banks `coinamount` coins in the run's tally.
// Supplies (SupplyCls) give the hero hit points, mana or a shield instead; quest
// items are only carried.
#include "engine/anim/SpriteSheet.h"
#include "engine/assets/DataAsset.h"
#include "engine/core/Math.h"

#include <string>

namespace duskrun {

enum class ItemCategories { Coin = 0, Supply = 1, QuestItem = 2 };

class ItemCls : public DataAsset {
public:
  int itemid = 0;
  std::string itemname;
  SpriteRef itemicon;
  // English, and the second language.
  std::string description;
  std::string khdescription;
  ItemCategories categories = ItemCategories::Coin;
  // The icon's tint in a slot.
  Color changeColor{1.0f, 1.0f, 1.0f, 1.0f};
  float coinamount = 0.0f;

  int Itemid() const { return itemid; }
  const std::string& Itemname() const { return itemname; }
  const SpriteRef& Itemicon() const { return itemicon; }
  const std::string& Description() const { return description; }
  const std::string& Khdescription() const { return khdescription; }
  ItemCategories Categories() const { return categories; }
  Color ChangeColor() const { return changeColor; }
  // The description in a language: 0 English, any other the second language.
  const std::string& describe(int language) const { return language == 0 ? description : khdescription; }

  virtual void Use() const;
};

} // namespace duskrun
