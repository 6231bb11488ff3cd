#include "stage/HudSprite.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UIImage.h"

namespace duskrun {

DUSKRUN_COMPONENT(HudSprite) { type.field("frame", &HudSprite::frame); }

void HudSprite::onCreated() { show(getComponent<UIImage>(), frame); }

void HudSprite::show(UIImage* image, const SpriteRef& frame) {
  if (!image || !frame) return;
  image->sprite = frame.sheet->imagePath;
  image->spriteRect = {frame.frame->x, frame.frame->y, frame.frame->w, frame.frame->h};
}

} // namespace duskrun
