#pragma once
// Comfort settings beside the saved ones: how far the camera shakes (0 to 1 of its
// full strength, "access.shake") and whether full-screen flashes are softened
// ("access.flash": short flashes end at most a quarter opaque and rise over at least a
// quarter second). Kept in the stored preferences; the settings panel previews a
// change at once and saves it only when the player confirms.
namespace duskrun {

class AccessSettings {
public:
  static constexpr const char* kShakeKey = "access.shake";
  static constexpr const char* kFlashKey = "access.flash";

  static float shake();
  static void setShake(float share);
  static bool flashReduction();
  static void setFlashReduction(bool on);
  // The stored values again (what a cancelled preview goes back to).
  static void load();
  static void save();

  // What a flash of `endvalue` over `lerptime` s each way becomes with the reduction on.
  struct Flash {
    float endvalue;
    float lerptime;
  };
  static Flash softened(float endvalue, float lerptime);
};

} // namespace duskrun
