#pragma once
// One ask for a pooled hit box: which one, where, and how to configure it. Callers
// pass offsets already mirrored for their facing. Zero damage, zero life and
// alwaysactive false keep what the hit box had.
#include "engine/core/Math.h"

#include <optional>

namespace duskrun {

struct EAtk;
class Transform;

struct HitBoxRequest {
  int id = 0;
  // Position and rotation source and, with isparent, the new parent; null: the origin.
  Transform* point = nullptr;
  Vec2 pointoffset{};
  // Box collider offset and size, used only with edit.
  Vec2 offset{};
  Vec2 size{};
  bool isparent = false;
  float lifetime = 0.0f;
  float damage = 0.0f;
  // Hero requests only.
  bool ishurt = false;
  // None is a knock of (0, 0): no knock.
  std::optional<Vec2> knockpow;
  float knockduration = 0.0f;
  bool alwaysactive = false;
  bool iscontinue = false;
  float conduration = 0.0f;
  bool edit = false;
  // The attacker's facing, 1 or -1: the hitbox is mirrored to it, so what it shows and
  // the way it flies turn with the attacker. Offsets above come already mirrored.
  int dir = 1;
  // Trap requests only: draw from the enemy pool.
  bool poolfromenemy = false;

  // The ask for attack descriptor `atk` of a fighter facing `dir` (1 or -1) from
  // `point`, dealing `damage`: offsets mirrored to the facing, the knock not.
  static HitBoxRequest fromAttack(const EAtk& atk, Transform& point, int dir, float damage);
};

} // namespace duskrun
