/*
 * Turns an attack descriptor into a hit box request, mirroring the x of both offsets for a
 * negative dir: an offset of (0.5, 1) becomes (-0.5, 1).
 */
#include "stage/HitBoxRequest.h"

#include "combat/EAtk.h"

namespace duskrun {

HitBoxRequest HitBoxRequest::fromAttack(const EAtk& atk, Transform& point, int dir, float damage) {
  const float facing = dir < 0 ? -1.0f : 1.0f;
  HitBoxRequest request;
  request.id = atk.id;
  request.point = &point;
  request.pointoffset = {atk.pointoffset.x * facing, atk.pointoffset.y};
  request.offset = {atk.voffset.x * facing, atk.voffset.y};
  request.size = atk.vsize;
  request.isparent = atk.isparent;
  request.lifetime = atk.lifetime;
  request.damage = damage;
  request.ishurt = atk.ishurt;
  request.knockpow = atk.vknock;
  request.knockduration = atk.knockduration;
  request.alwaysactive = atk.alwaysactive;
  request.iscontinue = atk.isContinue;
  request.conduration = atk.conduration;
  request.edit = atk.edit;
  // Zero counts as 1 here just as it does for facing, so the mirrored offsets and dir agree.
  request.dir = dir < 0 ? -1 : 1;
  return request;
}

} // namespace duskrun
