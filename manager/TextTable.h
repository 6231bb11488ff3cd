#pragma once
// The UI text table: every text a screen shows through the language lookup, in
// English and in the second language (content/UI/Mapping.json).
#include "engine/assets/DataAsset.h"
#include "manager/GameManager.h"

#include <vector>

namespace duskrun {

class TextTable : public DataAsset {
public:
  std::vector<MappingText> mapping;
};

} // namespace duskrun
