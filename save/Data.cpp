/*
 * Resets parts of the save tree.
 */
#include "save/Data.h"

namespace duskrun {

// The slot then holds a default record, not nullopt.
void Data::ClearGameplay() { Play = mPlay{}; }

void Data::ClearStageData() { StageUnlock.clear(); }

} // namespace duskrun
