#pragma once
// Base of data assets: JSON files in content/ with a "type" member naming their
// registered type, loaded by resource path and shared from a cache.
#include "engine/core/Reflected.h"

#include <string>

namespace duskrun {

class DataAsset : public Reflected {
public:
  // Where it was loaded from ("SO/PlayerModel/0"); set by the loader.
  std::string resourcePath;
};

} // namespace duskrun
