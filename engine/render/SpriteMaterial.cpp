/*
 * Exposes the material's flash switch to data assets by name.
 */
#include "engine/render/SpriteMaterial.h"

#include "engine/core/TypeRegistry.h"

namespace duskrun {

DUSKRUN_DATA_ASSET(SpriteMaterial) { type.field("flash", &SpriteMaterial::flash); }

} // namespace duskrun
