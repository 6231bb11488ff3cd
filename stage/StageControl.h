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
#include "engine/assets/AssetRef.h"
#include "stage/HitBoxRequest.h"
#include "stage/PoolTemplates.h"
#include "stage/PooledObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace duskrun {

class Animator;
class CameraControl;
class IBossRespawn;
class PlayerUIController;
class RectTransform;
class UIText;
class Collider;
class EnemySO;
class State;
class FloatingJoystick;
class ModelSO;
class PlayerMotor;
class SpriteRenderer;
class UIImage;
struct mPlay;
struct mParallaxBG;

class StageControl : public Component {
public:
  static inline Handle<StageControl> INSTANCE;
  static constexpr int RidingStageId = 2;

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
  // Full-screen input blocker behind dialogs and menus.
  Handle<SceneObject> blockpanel;
  // The hit-point bar's pulse when the hero is hit.
  Handle<Animator> hpbar_animation;
  Handle<PlayerUIController> p_uicontroller;
  // Combo counter.
  Handle<UIText> txtatkcount;
  Handle<Animator> countanimation;
  int atkcount = 0;
  // Skill k cools down (index k - 1).
  bool s1cooldown = false;
  bool s2cooldown = false;
  bool s3cooldown = false;
  bool s4cooldown = false;
  // Gamepad hints, shown while a controller is connected.
  std::vector<Handle<SceneObject>> ctrsigns;
  // One caption group per language; child k of a group is caption k: 0 stage start,
  // 1 victory, 2 game over, 3 boss warning, 4 fight, 5 combat start.
  std::vector<Handle<SceneObject>> txtgroups;
  // The game-over buttons, shown a moment after the caption.
  Handle<SceneObject> retryexitgroup;
  // Letterbox bars: [0] top, [1] bottom.
  std::vector<Handle<RectTransform>> blackpanels;
  // The stage's boss: its template, the instance once built, and its contract.
  TemplateRef bosspref;
  Handle<SceneObject> bossobj;
  IBossRespawn* resboss = nullptr;

  // Parents of the parallax layers and of the combat zones, restored for a continued run.
  Handle<SceneObject> parallaxbg;
  Handle<SceneObject> enemycombatgroup;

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
  void PlayerAttackCount();
  // Shows skill `type`'s cooldown filling over `value` seconds.
  void CoolDownButton(float value, int type);
  bool* cooldownFlag(int type);
  // Moves both letterbox bars towards their anchored positions; stops when either arrives.
  void MoveBlackPanels(Vec2 top, Vec2 bottom, float speed);
  void Victory();
  // Shows caption `opt` in the current language and starts its frames; the game-over
  // caption also blocks the screen and brings its buttons 1.2 s later.
  void PlayTextAnimation(std::uint8_t opt);
  void EnableGameOverButton();
  // The caption object `opt` of language group `language`, or null.
  SceneObject* caption(std::size_t language, std::uint8_t opt) const;
  // The pause-menu options (0 quit, 1 restart, 2 replay, 3 save, 4 how to play).
  void EvtOptionOperation(int opt);
  // The boss road: start-up when the hero reaches the boss zone, placement by the
  // zone, the fight readied at the fight zone, started 2.8 s after its caption.
  void InitBoss();
  void PrepareBoss(Vec2 pos);
  void ReadyBoss();
  void DisplayFightText();
  void StartingBossFight();
  // Adds to the run's result: coins picked up, damage the hero took, enemies killed.
  void SetResultScore(float _coin = 0.0f, float damagetaken = 0.0f, int _kill = 0);
  void RunTimer();
  // Continued run: layer i of `parallaxbg` goes back to saved entry i ...
  void RestoreParallax(const std::vector<mParallaxBG>& entries);
  // ... and combat zone c whose saved flag is 1 is switched off for good.
  void RestoreCombatZones(const std::vector<std::uint8_t>& finished);

  // ---- Object pools ---------------------------------------------------------------
  // Every hit box, projectile and common enemy of the stage is made once at set-up
  // and handed out by id; nothing here is created or destroyed during play except
  // at boss start-up. Definitions: StageControlPools.cpp.
  std::vector<TemplateRef> phitobjs;
  std::vector<InstantiateTemp> EInstantiateTmp;
  std::vector<ProjectileTemp> EProjectileTmp;
  std::vector<ProjectileTemp> BossProjectileTmp;
  std::vector<ProjectileTemp> TrapProjectileTmp;
  std::vector<PooledObject> pobj_pooling;
  std::vector<PooledObject> enemypoolings;
  std::vector<PooledObject> eobj_pooling;
  std::vector<PooledObject> trapobj_pooling;
  std::map<int, std::shared_ptr<const EnemySO>> EnemyModelDatabase;
  std::shared_ptr<const EnemySO> bossSO;
  // Targets of the riding hero's last scan and the cursor homing shots take them by.
  std::vector<Handle<Collider>> edetectlist;
  int confirmtarget = 0;

  // Fields of the block above, added to the component's registration.
  static void describePools(TypeBuilder<StageControl>& type);
  // Hero set-up: the hero's hit-box templates (own list + "Player/M|F", riding
  // "Player/RM|RF") times the hero's pool sizes.
  void FillPlayerPool(const State& hero, int characterid, bool riding);
  // Model set-up: enemy models of the difficulty, the boss model of the stage, then
  // the enemy, enemy-projectile and trap-projectile pools.
  void SetUpModelsAndPools(bool hard, int stageid);
  // The same for the difficulty and stage of this visit's record.
  void SetUpModelsAndPools();
  SceneObject* PlayerHitBoxPooling(const HitBoxRequest& request);
  SceneObject* EnemyHitBoxPooling(const HitBoxRequest& request);
  SceneObject* TrapHitBoxPooling(const HitBoxRequest& request);
  SceneObject* PoolingEnemy(int id, Vec2 startpos, float min, float max, int parentkey, int tmpindex, int objindex);
  SceneObject* PoolingEnemyShooter(int id, Vec2 startpos, float min, float max, float minheight, float maxheight,
                                   float lifetime);
  void ClearPoolingObj(std::uint8_t opt = 0);
  void clearPoolingObjOperation(int opt);
  // Boss start-up: destroy and empty the enemy, enemy-projectile and trap pools ...
  void EmptyPoolsForBoss();
  // ... and later refill the enemy-projectile pool with the boss's projectiles.
  void FillBossProjectilePool();
  // The next target of the scan list for a homing shot (wrapping cursor), or null.
  Collider* NextHomingTarget();
  // ---- end of object pools ---------------------------------------------------------

private:
  void setUpHero();
  Sequence gamepadWatch();
  Sequence coolDownMotor(float value, int type);
  Sequence blackPanelMotor(Vec2 top, Vec2 bottom, float speed);
  SequenceId blackPanels_ = 0;
  Sequence mainMovementLoop();
  Sequence endOfFrameLoop();
};

} // namespace duskrun
