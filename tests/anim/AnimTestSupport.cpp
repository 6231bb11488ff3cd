/*
 * Registers the two recording components, listing EventLog's methods as operations under the names
 * that the tests' clips use for their events.
 */
#include "tests/anim/AnimTestSupport.h"

namespace duskrun::test {

DUSKRUN_COMPONENT(EventLog) {
  type.field("label", &EventLog::label)
      .operation("EvtAttack", &EventLog::EvtAttack)
      .operation("EvtMark", &EventLog::EvtMark)
      .operation("EvtPing", &EventLog::EvtPing)
      .operation("EvtPlay", &EventLog::EvtPlay)
      .operation("EvtSwitchOff", &EventLog::EvtSwitchOff);
}

DUSKRUN_COMPONENT(FrameLog) {}

} // namespace duskrun::test
