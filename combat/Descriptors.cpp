/*
 * Registers the fields of EAtk and AtkPush by name with the type registry, as the two structs are
 * plain data and their headers know nothing of it.
 */
#include "combat/AtkPush.h"
#include "combat/EAtk.h"

#include "engine/core/TypeRegistry.h"

namespace duskrun {

// A field added to the struct has to be added here too before the registry knows it.
DUSKRUN_RECORD(EAtk) {
  type.field("id", &EAtk::id)
      .field("damage", &EAtk::damage)
      .field("ishurt", &EAtk::ishurt)
      .field("pointoffset", &EAtk::pointoffset)
      .field("voffset", &EAtk::voffset)
      .field("vsize", &EAtk::vsize)
      .field("vknock", &EAtk::vknock)
      .field("knockduration", &EAtk::knockduration)
      .field("lifetime", &EAtk::lifetime)
      .field("edit", &EAtk::edit)
      .field("isparent", &EAtk::isparent)
      .field("alwaysactive", &EAtk::alwaysactive)
      .field("isContinue", &EAtk::isContinue)
      .field("conduration", &EAtk::conduration)
      .field("atkdamagesindex", &EAtk::atkdamagesindex)
      .field("remark", &EAtk::remark);
}

// The string is the registered name, so renaming a member need not change it.
DUSKRUN_RECORD(AtkPush) {
  type.field("pow", &AtkPush::pow)
      .field("speedpush", &AtkPush::speedpush)
      .field("durationpush", &AtkPush::durationpush)
      .field("remark", &AtkPush::remark);
}

} // namespace duskrun
