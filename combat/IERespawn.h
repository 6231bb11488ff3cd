#pragma once
// What the pools and spawn zones need of a land or flying enemy.
#include "engine/core/Math.h"

namespace duskrun {

class IERespawn {
public:
  virtual ~IERespawn() = default;
  // A new life at startpos, patrolling x in [min, max]; dir 0 picks a random facing.
  virtual void InitRespawn(Vec2 startpos, float min, float max, int dir = 0) = 0;
  virtual bool CheckID(int id) = 0;
  // Zone index, template index within the zone, slot within the template;
  // (-1, -1, -1) frees the enemy for any spawner.
  virtual void SetParentKey(int parentkey, int tmpindex, int objindex) = 0;
  // Below 0: free.
  virtual int GetParentKey() = 0;
  virtual bool CheckDead() = 0;
  virtual int GetID() = 0;
  virtual int GetTempIndex() = 0;
  virtual void BoundryPosition() = 0;
};

} // namespace duskrun
