#pragma once
// The common enemy on foot. One component, three kinds chosen in the template:
//   Wandering  patrols its zone at walking speed, pausing and turning at its edges,
//              and chases the hero it sees in front;
//   Standing   stands until it sees the hero in front, then chases;
//   Ninja      runs through the hero instead of stopping at it, may jump back towards
//              its zone, and attacks once it has stopped.
// Motion and detection run every physics step on the stage's movement event; the
// zone logic and the attack timing are two sequences that step once a frame. The
// flags (waittoatk, outofzone, isknock, knocking, isatking, ishurting, isjumping,
// isrunthrough) are all that couples them.
//
// Motion and the properties are in BasicEnemyCtr.cpp, the patrol, ninja and attack
// sequences in BasicEnemyCtrMotors.cpp, hits, knocks, death and jumps in
// BasicEnemyCtrDamage.cpp.
#include "combat/IDamage.h"
#include "combat/IERespawn.h"
#include "enemies/EnemyCls.h"

#include <string_view>

namespace duskrun {

class ParticleEffect;
class Transform;

enum class LandEnemy { Wandering = 0, Standing = 1, Ninja = 2 };

class BasicEnemyCtr : public EnemyCls, public IDamage, public IERespawn {
public:
  // The layer the ground probe looks for.
  static constexpr std::string_view kGroundLayer = "Ground";

  LandEnemy landenemytype = LandEnemy::Wandering;
  // Not on the ground (the ground check sets it).
  bool isjumping = false;
  // A ninja running through: no turning to a hero behind it, no attacks.
  bool isrunthrough = false;
  bool groundcheck = false;
  bool isground = false;
  Handle<SceneObject> chkground;
  float chkgrounradius = 0.2f;
  // Near attacks when the hero is closer than the square root of distancetoatk.
  bool atknear = false;
  float distancetoatk = 0.0f;
  std::vector<int> atknearNo;
  Handle<ParticleEffect> shootvfx;
  Handle<ParticleEffect> hitparticle;

  // --- properties that drive the animation machine --------------------------------
  float InputX() const { return inputX; }
  void setInputX(float value);
  Vec2 Movement() const { return movement; }
  void setMovement(Vec2 value);
  bool Isdead() const { return isdead; }
  void setIsdead(bool value);
  bool Knocking() const { return knocking; }
  void setKnocking(bool value);
  bool Isground() const { return isground; }
  void setIsground(bool value);

  // --- the kind ------------------------------------------------------------------
  void fnMovement() override;
  void InitEnemyType(std::uint8_t opt) override;
  void onCreated() override;
  void onActivated() override;
  void onDeactivated() override;

  // --- damage -------------------------------------------------------------------
  void TakenDamage(float damage, int childindex = 0) override;
  void Hurting() override;
  bool CheckIsDash() override { return false; }
  void Knock(Vec2 pow, float duration) override;
  void AwakeFromKnock() override;

  // --- spawners --------------------------------------------------------------------
  void InitRespawn(Vec2 _startpos, float _min, float _max, int _dir = 0) override;
  bool CheckID(int id) override;
  void SetParentKey(int _parentkey, int _tmpindex, int _objindex) override;
  int GetParentKey() override { return parentkey; }
  bool CheckDead() override { return isdead; }
  int GetID() override;
  int GetTempIndex() override { return tmpindex; }
  // Keeps x within [minX + 1, maxX - 1].
  void BoundryPosition() override;

  // --- jumps and clip events ------------------------------------------------------
  void Jump(bool jumpforward = false);
  void JumpUp() { Jump(false); }
  void StopJumpForward();
  void EvtCollision(float enableduration);
  void EnableCollision();
  void DisableCollision();
  void PlayVFX();
  void SetShakePow(int curveindex);
  void EvtShakeCamera(float duration);

  // The patrol (Wandering, Standing), ninja and attack sequences.
  Sequence wanderingmotor();
  Sequence ninjamotor();
  Sequence attackdelaymotor();
  Sequence knockmotor(Vec2 pow, float duration);

private:
  void groundCheck();
  // Facing `dir` by the sign of the x scale.
  void face();
  // The patrol's and the ninja's shared loop; the ninja runs through and may jump.
  Sequence zonemotor(bool ninja);
  // The turn back towards the zone and the arrival home (steps shared by both).
  void turnBackAndHome();
  bool stateTagged(std::string_view tag) const;
  bool attackBlocked() const { return isatking || isrunthrough || isjumping || ishurting; }
  bool knocked() const { return isknock || knocking; }
  // The attack trigger and a number from the near or the usual list.
  void strike();
  LayerMask groundMask_ = 0;
  bool warnedShake_ = false;
};

} // namespace duskrun
