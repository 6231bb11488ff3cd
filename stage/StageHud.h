#pragma once
// The hero's HUD on the stage: hit-point and mana bars, the portrait and control
// icons from the hero's model, the on-screen controls or the compact cooldown strip,
// skill cooldowns, the combo counter, the interact prompt, the touch stick and the
// gamepad hints. Owned by the stage controller, whose registration lists these
// fields under their own names; the hero's stats write the bars.
#include "engine/anim/SpriteSheet.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace duskrun {

class Animator;
class FloatingJoystick;
class ModelSO;
class PlayerUIController;
class SceneObject;
class SpriteRenderer;
class StageControl;
class UIImage;
class UIText;

class StageHud {
public:
  // Names in the HUD's animation machines: the combo counter's state, the hit-point
  // bar's pulse (its trigger and the tag of its state).
  static constexpr std::string_view kComboCountState = "ComboCount";
  static constexpr std::string_view kPulse = "Pulse";

  explicit StageHud(StageControl& stage) : stage_(stage) {}
  StageHud(const StageHud&) = delete;
  StageHud& operator=(const StageHud&) = delete;

  Handle<UIImage> hpbar;
  Handle<UIImage> manabar;
  // The hit-point bar's pulse when the hero is hit.
  Handle<Animator> hpbar_animation;
  Handle<UIImage> playerprofile;
  std::vector<Handle<UIImage>> learnicons;
  Handle<PlayerUIController> p_uicontroller;
  // On-screen controls (touch play), the compact cooldown strip (gamepad and
  // keyboard play) and the skill buttons (index 1..4 = skills).
  Handle<SceneObject> controllerObj;
  Handle<SceneObject> smallcooldownObj;
  std::vector<Handle<UIImage>> btncontrollers;
  // Gamepad hints, shown while a controller is connected.
  std::vector<Handle<SceneObject>> ctrsigns;
  bool connectcontroller = false;
  Handle<SpriteRenderer> btninteract;
  Handle<UIImage> otherbtn;
  std::vector<SpriteRef> btnothersprites;
  // Combo counter.
  Handle<UIText> txtatkcount;
  Handle<Animator> countanimation;
  int atkcount = 0;
  // Skill k cools down (index k - 1).
  bool s1cooldown = false;
  bool s2cooldown = false;
  bool s3cooldown = false;
  bool s4cooldown = false;
  Handle<FloatingJoystick> joystick;

  // Control type 1 (gamepad or keyboard) swaps the on-screen controls for the strip.
  void applyControlType(std::uint8_t controltype);
  // First frame: the counter's animation when the template left it out, and the
  // gamepad watch.
  void start();
  // Portrait and control icons from the hero's model.
  void DressHud(const ModelSO& model, bool onFoot);
  void EnableInteractButton(bool enable, std::uint8_t index, Vec2 pos);
  void PlayerAttackCount();
  // Shows skill `type`'s cooldown filling over `value` seconds.
  void CoolDownButton(float value, int type);
  bool* cooldownFlag(int type);
  // The hit-point bar pulses for a hit unless a pulse is playing; whether it started one.
  bool pulseHpBar();

private:
  Sequence coolDownMotor(float value, int type);
  StageControl& stage_;
};

} // namespace duskrun
