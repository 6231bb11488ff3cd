#pragma once
// Questions game code asks the physics world, and the few world-wide switches.
// Queries see colliders where the last step (or a teleport since) put them; every
// one takes a layer mask and whether triggers count. With no physics system they
// find nothing.
//
// "First" results are the collider created first among those that qualify, so a
// query never depends on how the world's trees happen to be arranged.
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

#include <vector>

namespace duskrun {

class Collider;
class SceneObject;

struct RaycastHit {
  Collider* collider = nullptr;
  SceneObject* object = nullptr;
  Vec2 point{};
  // The surface normal at the hit, facing the ray.
  Vec2 normal{};
  float distance = 0.0f;
  explicit operator bool() const { return collider != nullptr; }
};

class Physics {
public:
  static constexpr LayerMask kAllLayers = ~LayerMask{0};

  // A collider overlapping the circle (touching its rim counts), or null.
  static Collider* overlapCircle(Vec2 center, float radius, LayerMask mask = kAllLayers, bool includeTriggers = true);
  // Every collider overlapping the circle, each once, in creation order; `out` is
  // cleared first and its storage reused. Returns how many.
  static int overlapCircleAll(Vec2 center, float radius, std::vector<Collider*>& out, LayerMask mask = kAllLayers,
                              bool includeTriggers = true);
  static std::vector<Collider*> overlapCircleAll(Vec2 center, float radius, LayerMask mask = kAllLayers,
                                                 bool includeTriggers = true);
  // A box of `size` centred at `center`, turned by `angleDegrees` counter-clockwise.
  static Collider* overlapBox(Vec2 center, Vec2 size, float angleDegrees, LayerMask mask = kAllLayers,
                              bool includeTriggers = true);
  static int overlapBoxAll(Vec2 center, Vec2 size, float angleDegrees, std::vector<Collider*>& out,
                           LayerMask mask = kAllLayers, bool includeTriggers = true);
  static Collider* overlapPoint(Vec2 point, LayerMask mask = kAllLayers, bool includeTriggers = true);
  // The nearest hit along the ray within `distance`. A ray that starts inside a
  // collider hits it at distance 0 with the normal against the ray. Terrain chains
  // are only hit from their open side.
  static RaycastHit raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask = kAllLayers,
                            bool includeTriggers = true);

  // The two colliders stop touching (exits follow after the next step) until this is
  // called again with false. Kept while either is switched off; forgotten when
  // either is destroyed.
  static void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
  static bool isIgnoringCollision(const Collider& a, const Collider& b);

  // The layer matrix, as loaded from content/physics/layers.json.
  static bool layersCollide(int a, int b);
  static void setLayersCollide(int a, int b, bool collide);

  static Vec2 gravity();
  static void setGravity(Vec2 gravity);

  // Brings bodies in line with transforms moved by code now rather than at the next
  // step, for a query that must see such a move at once.
  static void syncTransforms();
};

} // namespace duskrun
