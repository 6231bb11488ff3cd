#pragma once
// How a sprite's texels are coloured: as they are, or flashed white (the hit flash).
// Data assets in content/anim/Materials/, swapped on a renderer at run time.
#include "engine/assets/DataAsset.h"
#include "engine/render/DrawList.h"

namespace duskrun {

class SpriteMaterial : public DataAsset {
public:
  bool flash = false;
  DrawMaterial drawMaterial() const { return flash ? DrawMaterial::FlashWhite : DrawMaterial::Normal; }
};

} // namespace duskrun
