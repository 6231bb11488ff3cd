#pragma once
// How the game window behaves. Player-facing choices, kept in the stored
// preferences ("display.vsync", "display.frameCap", "display.pauseWhenUnfocused",
// "display.fullscreen"), with these defaults when a key is absent.
namespace duskrun {

struct DisplaySettings {
  bool vsync = true;
  // Frames per second at most; 0: as fast as the screen (or the machine) goes.
  // Absent: the engine's target frame rate.
  int frameCap = 90;
  // While the window has no focus the game stands still.
  bool pauseWhenUnfocused = true;
  bool fullscreen = false;

  // From the stored preferences, frameCap defaulting to `targetFrameRate`.
  static DisplaySettings load(int targetFrameRate);
  void save() const;
};

} // namespace duskrun
