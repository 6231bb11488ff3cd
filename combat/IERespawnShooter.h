#pragma once
// What the pools and shooter spawners need of a flying shooter.
#include "engine/core/Math.h"

#include <vector>

namespace duskrun {

class IERespawnShooter {
public:
  virtual ~IERespawnShooter() = default;
  // Zone in x, flight band in y, life in seconds.
  virtual void InitRespawn(Vec2 startpos, float min, float max, float minheight, float maxheight, float lifetime,
                           int dir = 0) = 0;
  virtual bool CheckID(int id) = 0;
  virtual bool CheckDead() = 0;
  virtual int GetID() = 0;
  virtual void SetRouteTarget(const std::vector<Vec2>& targets) = 0;
};

} // namespace duskrun
