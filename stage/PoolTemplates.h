#pragma once
// How many copies of which template a stage pool holds, as the stage template lists
// them: common enemies (InstantiateTemp) and hit boxes or projectiles (ProjectileTemp).
#include "engine/assets/AssetRef.h"

namespace duskrun {

struct InstantiateTemp {
  TemplateRef instanprefeb;
  // 0 or less adds nothing.
  int amount = 0;
};

struct ProjectileTemp {
  TemplateRef ehitprefeb;
  int amount = 0;
};

} // namespace duskrun
