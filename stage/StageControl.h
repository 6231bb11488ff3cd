#pragma once
// The one controller of a running stage: spawns the chosen hero and hands it its
// model, owns the HUD pieces the hero's stats write, and runs the per-physics-step
// event that stage objects hook into.
#include "engine/anim/SpriteSheet.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"

#include <cstdint>
#include <string>
#include <vector>

namespace duskrun {

class CameraControl;
class FloatingJoystick;
class ModelSO;
class PlayerMotor;
class SpriteRenderer;
class UIImage;
struct mPlay;

class StageControl : public Component {
public:
  static inline Handle<StageControl> INSTANCE;

  int loadstage = 0;
  std::uint8_t bgm = 0;
  Vec2 startpos{};
  Handle<CameraControl> cameracontrol;
  Handle<PlayerMotor> player;
  bool isactive = false;
  bool isbossfight = false;
  bool isopeninventory = false;
  bool isopenmap = false;
  bool connectcontroller = false;
  int kill = 0;
  float currentTime = 0.0f;
  std::string playtime = "00:00:00";

  Handle<SceneObject> controllerObj;
  Handle<SceneObject> smallcooldownObj;
  std::vector<Handle<UIImage>> btncontrollers;
  std::vector<Handle<UIImage>> learnicons;
  Handle<SpriteRenderer> btninteract;
  Handle<UIImage> otherbtn;
  std::vector<SpriteRef> btnothersprites;
  Handle<UIImage> hpbar;
  Handle<UIImage> manabar;
  Handle<UIImage> playerprofile;
  Handle<FloatingJoystick> joystick;

  Event<> OnEvtOtherClick;
  Event<> EvtMainMovement;
  Event<> EvtEndOfFrame;

  void onCreated() override;
  void onStart() override;
  void onDestroyed() override;

  // The saved run this visit continues, or null for a fresh run.
  const mPlay* continuedRun() const;
  // Portrait and control icons from the hero's model.
  void DressHud(const ModelSO& model, bool onFoot);
  void EnableInteractButton(bool enable, std::uint8_t index, Vec2 pos);
  void OtherButtonOnClick();
  void EvtSoundEffect(int index);
  void RunTimer();

private:
  void setUpHero();
  Sequence mainMovementLoop();
  Sequence endOfFrameLoop();
};

} // namespace duskrun
