#pragma once
// The hero on foot: a capsule body with an animation state machine, moved by the
// controller's requests and by rules that run every physics step. Movement states
// are plain flags; their priority is the order of the tests in onFixedUpdate.
// Movement, attacks and skills are in PlayerMotor.cpp; damage, death and the revive in
// PlayerMotorDamage.cpp; the zones and solids it reacts to in PlayerMotorZones.cpp; the
// interact offers in PlayerMotorInteraction.cpp.
#include "combat/IHero.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMaskField.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "engine/physics/Physics.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace duskrun {

class Animator;
class Collider;
class CapsuleCollider;
class ModelSO;
class HitSplash;
class ParticleEffect;
class PlayerController;
class RigidBody;
class State;

class PlayerMotor : public Component, public IHero {
public:
  // Names in the hero's animation machine: the parameters set here and in the combo
  // hooks, and the state tags read back every frame.
  struct Anim {
    static constexpr std::string_view kFall = "Fall";
    static constexpr std::string_view kJump = "Jump";
    static constexpr std::string_view kMotor = "Motor";
    static constexpr std::string_view kIsGround = "IsGround";
    static constexpr std::string_view kDashing = "Dashing";
    static constexpr std::string_view kDashAtk = "DashAtk";
    static constexpr std::string_view kIsWallSlide = "IsWallSlide";
    static constexpr std::string_view kSkillNo = "SkillNo";
    static constexpr std::string_view kIsHook = "IsHook";
    static constexpr std::string_view kAttackSpeed = "AttackSpeed";
    static constexpr std::string_view kDead = "Dead";
    static constexpr std::string_view kGroundSkill = "GroundSkill";
    static constexpr std::string_view kAirSkill = "AirSkill";
    static constexpr std::string_view kIsAttacking = "IsAttacking";
    static constexpr std::string_view kIsSkilling = "IsSkilling";
    // The combo's steps on the ground and in the air.
    static constexpr std::string_view kC1 = "C1";
    static constexpr std::string_view kC2 = "C2";
    static constexpr std::string_view kC3 = "C3";
    static constexpr std::string_view kC4 = "C4";
    static constexpr std::string_view kAC1 = "AC1";
    static constexpr std::string_view kAC2 = "AC2";
    static constexpr std::string_view kAC3 = "AC3";
    // The shield ring's own machine.
    static constexpr std::string_view kIsShield = "IsShield";
  };
  // Tags of the trigger zones and solids the hero reacts to.
  struct Tags {
    static constexpr std::string_view kTutorial = "Tutorial";
    static constexpr std::string_view kCheckPoint = "CheckPoint";
    static constexpr std::string_view kBossZone = "BossZone";
    static constexpr std::string_view kBossFight = "BossFight";
    static constexpr std::string_view kTestVictory = "TestVictory";
    static constexpr std::string_view kWorldBound = "WorldBound";
    static constexpr std::string_view kDeadZone = "DeadZone";
    static constexpr std::string_view kOneWayPlatform = "OneWayPlatform";
    static constexpr std::string_view kPlatform = "Platform";
  };

  // Set in the hero template.
  Handle<PlayerController> controller;
  Handle<State> state;
  Handle<RigidBody> rb;
  Handle<CapsuleCollider> cap;
  Handle<Animator> anim;
  LayerMaskField blocklayer;
  // Probe centres: 0 feet (ground), 1 front (wall), 2 front (push block).
  std::array<Handle<SceneObject>, 3> chks;
  std::array<LayerMaskField, 3> layerchks{};
  std::array<float, 3> chkradius{};

  Vec2 movement{};
  float inputX = 0.0f;
  float scaleX = 1.0f;
  float originalgravity = 1.0f;
  bool isblockpush = false;
  bool isdoublejump = false;
  bool iswalljump = false;
  Vec2 walljumpPow{13.0f, 13.0f};
  bool isdash = false;
  bool isdashatk = false;
  bool lockwallslide = false;
  bool iswallslide = false;
  float timetodash = 0.0f;
  float dashtime = 1.5f;
  Vec2 dashdir{};
  Vec2 dashpos{};
  RaycastHit dashraycastblock;
  bool isatking = false;
  bool isskilling = false;
  bool isonair = false;
  bool startbossfight = false;
  int bossfightdir = 1;
  float walljumptime = 5.0f;
  float walljumpDir = 0.0f;
  float walljumpcounter = 0.0f;
  bool atkpush = false;
  int pushindex = 0;
  float droppow = 0.0f;
  bool atkdrop = false;
  // The surface collider of the one-way platform stood on (a one-sided edge, so the
  // hero can jump up through it).
  Handle<Collider> currentonewayplatform;
  bool gethook = false;

  // Attacks and skills.
  Handle<SceneObject> atkpoint;
  bool inputreceive = false;
  Handle<SceneObject> shield;
  Handle<ParticleEffect> shieldvfx;
  // The hero's hit flash.
  Handle<HitSplash> hitsplash;
  float defendtime = 0.0f;
  Handle<SceneObject> fallgunobj;

  // Combat flags the movement rules read; attacks, damage and death drive them.
  bool isdead = false;
  bool isshield = false;
  // The next hit may play the hit sound; closed for 4 s after each.
  bool playhitsound = true;
  bool canreceiveinput = true;
  bool alreadyair = false;
  int aircombostep = 0;
  int skillno = 0;
  float attackspeed = 1.0f;

  bool isground() const;
  bool iswall() const;

  Vec2 Movement() const { return movement; }
  void setMovement(Vec2 value);
  float InputX() const { return inputX; }
  void setInputX(float value);
  float ScaleX() const { return scaleX; }
  void setScaleX(float value);
  bool Isdash() const { return isdash; }
  void setIsdash(bool value);
  bool Isdashatk() const { return isdashatk; }
  void setIsdashatk(bool value);
  bool Iswallslide() const { return iswallslide; }
  void setIswallslide(bool value);
  int Skillno() const { return skillno; }
  void setSkillno(int value);
  bool Gethook() const { return gethook; }
  void setGethook(bool value);
  float Attackspeed() const { return attackspeed; }
  void setAttackspeed(float value);

  bool Isdead() const override { return isdead; }
  void setIsdead(bool value);

  // The hero seam.
  Transform& heroTransform() override { return transform(); }
  float facing() const override;
  bool interacting() const override;
  void setInteracting(bool value) override;
  // The arena bounds live with the hero's stats, which keep the clamp subscribed.
  void SetBoundryPosition(float min, float max) override;
  void ReleaseBoundryPosition() override;
  void SupplyRecover(float hp, float mana, float defend) override;

  // The damage contract: the hero is never knocked back and has no hurt reaction.
  void TakenDamage(float damage, int childindex = 0) override;
  void Knock(Vec2 pow, float duration) override;
  void AwakeFromKnock() override {}
  bool CheckIsDash() override { return isdash; }
  void Hurting() override {}

  // The one revive of a stage, offered in the modal dialog with the game paused.
  void ReviveMotor();
  void ConfirmRevive();
  void reviveAfterAds();
  void CancelRevive();
  void EvtDead();
  // Five seconds after a won stage: home, with the victory music.
  void VictoryLoad();
  // The checkpoint's interact action: the stage's save question.
  void EvtSaveCheckPoint();
  void waithitsound() { playhitsound = true; }

  bool Isshield() const { return isshield; }
  void setIsshield(bool value);

  // The attack press buffer: a press waits for the animation machine's hooks.
  void AttackInput();
  void consumeAttackInput();
  // Skill requests after the controller's guards; false when refused.
  bool SkillRequest(int number);
  void PlaySkill(int number);

  // Animation events of the attack clips.
  void EvtAttack(int index);
  void EvtSkillAttack(int index);
  void SetShakePow(int curveindex);
  void EvtShakeCamera(float duration);
  void EvtSoundEffect(int index);
  void AtkPushPow(int index);
  void StopAtkPush() { atkpush = false; }
  void AttackDrop(float pow);
  void StartOnAirCombo(float duration);
  void StartOnAirSkill(float duration);
  void EvtFallGun(const std::string& templatePath);
  void EvtShield(float seconds);
  void setDefendTime(float seconds);
  void StopShield() { setIsshield(false); }

  void InitModel(const ModelSO& model) override;
  // The controller's requests, after its guards.
  void JumpRequest();
  void DashRequest();
  void BoundryPosition();
  void StopInTutorial();
  void OneWayPlatformDrop();

  // Type 0 dashes, type 1 is the dash attack; the sequence runs on the controller.
  Sequence Dashing(int type);

  void onUpdate() override;
  void onFixedUpdate() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  void onContactEnter(const Collision& collision) override;
  void onContactExit(const Collision& collision) override;

private:
  bool probe(int index) const;
  void wallSlideCheck();
  void applyDashVelocity(float speed);
  // Whether the hero rests on top of `surface`: feet at its top and not rising.
  bool restsOn(const Collider* surface) const;
  void standOnOneWayPlatform(SceneObject& platform, Collider* surface);
  void leaveOneWayPlatform();
  // Shows the stage's interact prompt with `icon` at `at` and makes `action` what the
  // interact button does; the withdrawal hides it and takes the action back.
  void offerInteraction(std::uint8_t icon, Vec2 at, std::function<void()> action);
  void withdrawInteraction(std::uint8_t icon);
  Sequence OneWayDropMotor();
  Sequence OnAirComboTime(float duration, int type);
  Sequence shieldMotor();
  SequenceId dashSequence_ = 0;
  // The air hover running, 0 when none.
  SequenceId hoverSequence_ = 0;
  // A one-way platform touched on the way up through it, not (yet) stood on.
  Handle<SceneObject> risingthrough_;
  Handle<Collider> risingthroughcollider_;
  // The probes' overlaps, kept so a probe allocates nothing.
  mutable std::vector<Collider*> probehits_;
  // The revive offer's answers, while it is open, and what the interact button does
  // while an offer of the hero's stands.
  EventConnection reviveConfirm_;
  EventConnection reviveClose_;
  EventConnection interaction_;
};

} // namespace duskrun
