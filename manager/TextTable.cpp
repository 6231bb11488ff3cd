/*
 * Registers the text table's mapping list as its one data field.
 */
#include "manager/TextTable.h"

#include "engine/core/TypeRegistry.h"

namespace duskrun {

DUSKRUN_DATA_ASSET(TextTable) { type.field("mapping", &TextTable::mapping); }

} // namespace duskrun
