/*
 * Computes which part of an image a fill amount leaves visible, as geometry with no stored state.
 * The linear fill crops one axis and narrows the picture's range by the same share, so the picture
 * is cut and not squeezed. The radial fill gathers border points and corners, orders them by angle
 * along the sweep and returns them as a fan.
 */
#include "engine/ui/UIFill.h"

#include <algorithm>
#include <cmath>

namespace duskrun {

UIFillPart UIFill::linear(const UIRect& rect, FillMethod method, int origin, float amount) {
  const float a = clamp01(amount);
  // Starts as the whole image; Radial360 matches neither branch below and comes back uncropped.
  UIFillPart part{rect, {0.0f, 0.0f}, {1.0f, 1.0f}};
  if (method == FillMethod::Horizontal) {
    part.rect.size.x = rect.size.x * a;
    if (origin == 1) {
      // The right edge stays put: from x 10, 100 wide, an amount of 0.25 gives x 85 and width 25,
      // showing the picture from 0.75 to 1.
      part.rect.min.x = rect.min.x + rect.size.x * (1.0f - a);
      part.uvMin.x = 1.0f - a;
    } else {
      part.uvMax.x = a;
    }
  } else if (method == FillMethod::Vertical) {
    part.rect.size.y = rect.size.y * a;
    if (origin == 1) {
      part.rect.min.y = rect.min.y + rect.size.y * (1.0f - a);
      part.uvMin.y = 1.0f - a;
    } else {
      part.uvMax.y = a;
    }
  }
  return part;
}

namespace {
// fmod keeps the sign of its input, so -90 stays -90 and needs a full turn added to become 270.
float wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  return d < 0.0f ? d + 360.0f : d;
}
Vec2 onOutline(const UIRect& rect, float degrees) {
  const Vec2 c = rect.center();
  const Vec2 half = rect.size * 0.5f;
  const Vec2 d{std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad)};
  // Distances along the ray to the left or right side and to the top or bottom; the nearer is
  // where it leaves the rectangle. A ray almost parallel to a pair of sides gets a huge distance,
  // so the other pair decides.
  const float tx = std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e30f;
  const float ty = std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e30f;
  return c + d * std::min(tx, ty);
}
} // namespace

std::vector<Vec2> UIFill::radial(const UIRect& rect, int origin, bool clockwise, float amount) {
  const float a = clamp01(amount);
  if (a <= 0.0f || rect.size.x <= 0.0f || rect.size.y <= 0.0f) return {};
  const Vec2 c = rect.center();
  // Degrees counter-clockwise from the right; an origin other than 1, 2 or 3 counts as the bottom.
  const float start = origin == 1 ? 0.0f : origin == 2 ? 90.0f : origin == 3 ? 180.0f : 270.0f;
  const float dir = clockwise ? -1.0f : 1.0f;
  const float sweep = a * 360.0f;
  std::vector<std::pair<float, Vec2>> outline;
  outline.emplace_back(0.0f, onOutline(rect, start));
  const Vec2 corners[4] = {rect.min, {rect.max().x, rect.min.y}, rect.max(), {rect.min.x, rect.max().y}};
  for (const Vec2& corner : corners) {
    const Vec2 d = corner - c;
    const float angle = std::atan2(d.y, d.x) * kRadToDeg;
    // Clockwise from the bottom, a square's bottom-left corner at -135 gives (-135 - 270) * -1 =
    // 405, wrapped to 45, so a quarter fill (sweep 90) includes it.
    const float along = wrap360((angle - start) * dir);
    if (along > 0.0f && along < sweep) outline.emplace_back(along, corner);
  }
  // At a full fill this point falls on the starting one and closes the fan.
  outline.emplace_back(sweep, onOutline(rect, start + dir * sweep));
  std::sort(outline.begin(), outline.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<Vec2> fan{c};
  for (const auto& [along, p] : outline) fan.push_back(p);
  return fan;
}

} // namespace duskrun
