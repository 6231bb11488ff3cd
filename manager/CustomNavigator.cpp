/*
 * Creates the PlayerInput along with the component and disposes of it on destruction.
 */
#include "manager/CustomNavigator.h"

namespace duskrun {

DUSKRUN_COMPONENT(CustomNavigator) {}

void CustomNavigator::onCreated() { controlinput = std::make_unique<PlayerInput>(); }

void CustomNavigator::onDestroyed() {
  if (controlinput) controlinput->Dispose();
}

} // namespace duskrun
