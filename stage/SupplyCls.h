#pragma once
// A supply: using it gives the stage's hero (on foot or riding) hit points and mana
// back, and a shield of `defend` seconds.
#include "stage/ItemCls.h"

namespace duskrun {

class SupplyCls : public ItemCls {
public:
  float hp = 0.0f;
  float mana = 0.0f;
  float defend = 0.0f;

  void Use() const override;
};

} // namespace duskrun
