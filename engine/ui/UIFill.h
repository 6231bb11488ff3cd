#pragma once
// The part of an image a fill amount shows. Linear fills crop the rectangle from one
// edge; the radial fill sweeps a wedge about the centre, starting at an edge
// (0 bottom, 1 right, 2 top, 3 left) and turning clockwise or not.
#include "engine/ui/UIRect.h"

#include <vector>

namespace duskrun {

enum class FillMethod { Horizontal, Vertical, Radial360 };

struct UIFillPart {
  UIRect rect{};
  // Fractions of the image shown, from its bottom-left.
  Vec2 uvMin{};
  Vec2 uvMax{1.0f, 1.0f};
};

class UIFill {
public:
  // Horizontal: origin 0 fills from the left, 1 from the right. Vertical: 0 from the
  // bottom, 1 from the top.
  static UIFillPart linear(const UIRect& rect, FillMethod method, int origin, float amount);
  // The wedge as a fan: the centre first, then the outline points in sweep order.
  // Empty for nothing shown; a full fill is the four corners around the centre.
  static std::vector<Vec2> radial(const UIRect& rect, int origin, bool clockwise, float amount);
};

} // namespace duskrun
