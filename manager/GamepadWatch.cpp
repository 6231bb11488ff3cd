/*
 * Polls for a named gamepad and switches hint signs when the answer changes. The watch sequence
 * compares connected() with the owner's flag and calls showSigns only on a difference.
 */
#include "manager/GamepadWatch.h"

#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"

#include <string>

namespace duskrun {

bool GamepadWatch::connected() {
  const InputSystem* input = InputSystem::current();
  if (!input) return false;
  for (const std::string& name : input->joystickNames())
    if (!name.empty()) return true;
  return false;
}

void GamepadWatch::showSigns(bool shown, const std::vector<Handle<SceneObject>>& ctrsigns,
                             const KeepHidden& keepHidden) {
  // The position in the list is what keepHidden receives, so empty handles are skipped without
  // shifting later signs.
  for (std::size_t i = 0; i < ctrsigns.size(); ++i)
    if (SceneObject* sign = ctrsigns[i].get()) sign->setActive(shown && !(keepHidden && keepHidden(i)));
}

Sequence GamepadWatch::watch(bool& connectcontroller, const std::vector<Handle<SceneObject>>& ctrsigns,
                             KeepHidden keepHidden) {
  for (;;) {
    const bool named = connected();
    // If the flag already matches on the first pass, the signs keep their state.
    if (named != connectcontroller) {
      connectcontroller = named;
      showSigns(named, ctrsigns, keepHidden);
    }
    co_await waitSeconds(2.0f);
  }
}

} // namespace duskrun
