#pragma once
// Shows one frame of an art sheet in a UI image: the art lives in sheets
// ("ui/bar/hp"), a UI image takes an image file and a rectangle of it. Header-only,
// so the UI module needs nothing of the animation module's code for it.
#include "engine/anim/SpriteSheet.h"
#include "engine/ui/UIImage.h"

namespace duskrun {

// Nothing for a missing image or an empty frame.
inline void showFrame(UIImage* image, const SpriteRef& frame) {
  if (!image || !frame) return;
  image->sprite = frame.sheet->imagePath;
  image->spriteRect = {frame.frame->x, frame.frame->y, frame.frame->w, frame.frame->h};
}

} // namespace duskrun
