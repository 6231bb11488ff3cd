/*
 * Decides how much of an image shows. setFillAmount keeps the stored amount within 0 to 1, and
 * shownPart and shownFan apply it to the current rectangle through UIFill. Callers need isRadial()
 * to choose between them, since shownPart returns the whole rectangle for a radial image and
 * shownFan returns nothing for the rest.
 */
#include "engine/ui/UIImage.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace duskrun {

// The && puts both registrations in one initialiser; the second runs only if the first returns
// true.
static const bool kImageEnums = registerEnum<ImageType>({{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}, {"Sliced", ImageType::Sliced}}) &&
                                registerEnum<FillMethod>({{"Horizontal", FillMethod::Horizontal},
                                                          {"Vertical", FillMethod::Vertical},
                                                          {"Radial360", FillMethod::Radial360}});

DUSKRUN_COMPONENT(UIImage) {
  (void)kImageEnums;
  // The fill amount is bound through its setter, so values set by name get the same checks; the
  // other entries are bound straight to their members.
  type.base<UIGraphic>()
      .field("sprite", &UIImage::sprite)
      .field("spriteRect", &UIImage::spriteRect)
      .field("imageType", &UIImage::type)
      .field("fillMethod", &UIImage::fillMethod)
      .field("fillOrigin", &UIImage::fillOrigin)
      .property("fillAmount", &UIImage::getFillAmount, &UIImage::setFillAmount)
      .field("fillClockwise", &UIImage::fillClockwise)
      .field("border", &UIImage::border)
      .field("borderScale", &UIImage::borderScale);
}

void UIImage::setFillAmount(float amount) {
  // A bar fed a division by zero must not vanish or overflow its frame.
  if (std::isnan(amount)) {
    logWarning("an image's fill amount is not a number; kept at ", fillAmount_);
    return;
  }
  // Infinity passes the test above and is clamped here, to 1 or 0 by its sign.
  fillAmount_ = clamp01(amount);
}

UIFillPart UIImage::shownPart() const {
  const RectTransform* rt = rectTransform();
  const UIRect whole = rt ? rt->rect() : UIRect{};
  // Simple and Sliced images ignore the fill amount; the picture range keeps its default, the
  // whole image.
  if (type != ImageType::Filled) return {whole};
  if (fillMethod == FillMethod::Radial360) return {whole};
  return UIFill::linear(whole, fillMethod, fillOrigin, fillAmount_);
}

std::vector<Vec2> UIImage::shownFan() const {
  const RectTransform* rt = rectTransform();
  if (!rt || !isRadial()) return {};
  return UIFill::radial(rt->rect(), fillOrigin, fillClockwise, fillAmount_);
}

} // namespace duskrun
