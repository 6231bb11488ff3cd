#pragma once
// What the title scene makes for the whole run (the game manager with its audio, its
// dialog and the loading screen), made instead by a scene opened straight from the
// command line (--scene Home, --stage): from its template, started up, with the saved
// volumes and language applied as the title screen applies them.
#include <cstdint>

namespace duskrun {

class GameManager;
class World;

class ManagerLaunch {
public:
  // The live manager, or one made now; never null.
  static GameManager& ensure(World& world);
  // The saved music and sound volumes to the two sources, the saved language to the
  // lookup and the fonts; the settings' control type too. Returns the language.
  static std::uint8_t applySettings(GameManager& manager);
};

} // namespace duskrun
