/*
 * Puts the configured sheet frame into the object's own UIImage once, at creation.
 */
#include "stage/HudSprite.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UIImageFrame.h"

namespace duskrun {

DUSKRUN_COMPONENT(HudSprite) { type.field("frame", &HudSprite::frame); }

void HudSprite::onCreated() { showFrame(getComponent<UIImage>(), frame); }

} // namespace duskrun
