#pragma once
// A picture (or a plain colour when no sprite is set) filling its rectangle, or the
// part of it that the fill amount shows (bars, cooldown wedges), or cut in nine by its
// border so a small frame picture frames any size (panels, buttons).
#include "engine/ui/UIFill.h"
#include "engine/ui/UIGraphic.h"

#include <array>
#include <string>
#include <vector>

namespace duskrun {

enum class ImageType { Simple, Filled, Sliced };

class UIImage : public UIGraphic {
public:
  // An image file under content/ ("sprites/ui.png"); empty draws a plain colour.
  std::string sprite;
  // Pixels of the image (x, y from its top-left, w, h); all zero: the whole image.
  std::array<int, 4> spriteRect{0, 0, 0, 0};
  // "imageType" in templates, where "type" names the component.
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  // Sliced: the border's left, bottom, right and top widths, in pixels of the frame,
  // drawn at `borderScale` canvas units a pixel (3: the HUD's scale).
  std::array<int, 4> border{0, 0, 0, 0};
  float borderScale = 3.0f;

  void setFillAmount(float amount);
  float getFillAmount() const { return fillAmount_; }

  // What shows of the image, in canvas units: linear fills (and unfilled images) as
  // one rectangle with its share of the picture; radial fills as a fan (centre
  // first). A fill of 0 shows nothing: an empty rectangle and an empty fan.
  bool isRadial() const { return type == ImageType::Filled && fillMethod == FillMethod::Radial360; }
  UIFillPart shownPart() const;
  std::vector<Vec2> shownFan() const;

private:
  float fillAmount_ = 1.0f;
};

} // namespace duskrun
