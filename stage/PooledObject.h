#pragma once
// One entry of a stage pool: the object and the contracts a request looks for, found
// once when the pool is filled so that handing it out is a plain scan.
#include "engine/core/Handle.h"

namespace duskrun {

class BoxCollider;
class IAttribute;
class IERespawn;
class IERespawnShooter;
class IHitBoxAttr;
class SceneObject;

struct PooledObject {
  Handle<SceneObject> object;
  IAttribute* attribute = nullptr;
  IHitBoxAttr* config = nullptr;
  BoxCollider* box = nullptr;
  IERespawn* respawn = nullptr;
  IERespawnShooter* shooter = nullptr;
};

} // namespace duskrun
