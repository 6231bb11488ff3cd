#pragma once
// What every enemy and boss shares, whatever it is: its references, the boxes it
// looks for the hero with, its state flags, and the behaviour every kind reuses: the
// model copy on its first frame, the detectors, the death report with its coins, the
// body's fade out and back in, the first-attack delay, sounds and attack events, and
// the guards the kinds draw their random pauses and attack numbers through.
//
// The kinds (land, flying, shooter, the bosses) derive from it, carry one EnemyState
// and fill in the per-step motion (fnMovement) and what (de)activation starts and
// stops (InitEnemyType). Pooled enemies live inactive in the stage's enemy pool and
// die by fading out and switching themselves off.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMaskField.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Sequence.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace duskrun {

class Animator;
class BoxCollider;
class Collider;
class EnemyState;
class HitSplash;
class IHero;
class RigidBody;
class SpriteAnimation;
class SpriteRenderer;

class EnemyCls : public Component {
public:
  // Names in the enemies' animation machines and the state tags read back every step.
  struct Anim {
    static constexpr std::string_view kMotor = "Motor";
    static constexpr std::string_view kAtk = "Atk";
    static constexpr std::string_view kAtkNo = "AtkNo";
    static constexpr std::string_view kHurt = "Hurt";
    static constexpr std::string_view kDead = "Dead";
    static constexpr std::string_view kIsDead = "IsDead";
    static constexpr std::string_view kKnock = "Knock";
    static constexpr std::string_view kKnocking = "Knocking";
    static constexpr std::string_view kJump = "Jump";
    static constexpr std::string_view kFall = "Fall";
    static constexpr std::string_view kIsGround = "IsGround";
    static constexpr std::string_view kIsAttacking = "IsAttacking";
    static constexpr std::string_view kIsHurting = "IsHurting";
  };
  // objindex of an enemy whose death no spawner records (a combat wave's).
  static constexpr int kUnrecorded = -99;
  // The body fades by this much a step when a caller asks for no fade at all.
  static constexpr float kDefaultFade = 0.05f;

  Handle<RigidBody> rb;
  // The body collider hit boxes hit; off once dead.
  Handle<BoxCollider> bc;
  // May be absent on sprite-animated enemies, which then use the two sprite effects.
  Handle<Animator> anim;
  Handle<SpriteRenderer> spr;
  Handle<EnemyState> state;
  Handle<HitSplash> hitsplash;
  Handle<SpriteAnimation> motorsprite;
  Handle<SpriteAnimation> playdeadsprite;
  // The spawner's keys: zone, group within the zone, slot within the group.
  int parentkey = -1;
  int tmpindex = -1;
  int objindex = -1;
  // The hero, set on the first frame.
  Handle<SceneObject> target;
  Vec2 movement{};
  // Signed motion level behind the "Motor" parameter (land: 0 still, 1 walk, 2 chase).
  float inputX = 0.0f;
  // Facing: 1 right, -1 left.
  int dir = 1;
  bool waittoatk = false;
  bool isatking = false;
  bool ishurting = false;
  // The first-attack delay has been served since activation.
  bool isfirstdelay = false;
  Handle<SceneObject> atkpoint;
  bool ignoredetect = false;
  bool ignoreatk = false;
  LayerMaskField targetlayer;
  // Front, back, attack and an optional second attack anchor, each with a size and an
  // offset whose x turns with the facing.
  std::vector<Handle<SceneObject>> detectpoints;
  std::vector<Vec2> detectorSizes;
  std::vector<Vec2> detectorOffsets;
  // What each detector found at its last look; empty when nothing.
  Handle<Collider> frontdetect;
  Handle<Collider> backdetect;
  Handle<Collider> atkdetect;
  Handle<Collider> atkdetect2;
  bool canknock = true;
  bool canhurt = true;
  bool arrivelimit = false;
  bool returntostart = false;
  bool outofzone = false;
  bool isdead = false;
  bool isknock = false;
  bool knocking = false;

  // --- what the kinds give ---------------------------------------------------------
  // One physics step of motion.
  virtual void fnMovement() = 0;
  // One physics step of looking for the hero.
  virtual void fnDetection();
  // 0 when the enemy comes out (start sequences, subscribe), 1 when it goes back in.
  virtual void InitEnemyType(std::uint8_t opt) = 0;
  // Waits `wait` s, then fades the body to nothing by `fadeoutvalue` every 0.05 s and
  // switches the enemy off (back into its pool). A step of 0 or less fades by 0.05.
  virtual Sequence FadeOutBody(Handle<SpriteRenderer> body, float fadeoutvalue = kDefaultFade, float wait = 1.0f);
  virtual void EvtSoundEffect(int index);
  // The first frame: the model, and the hero as target.
  void onStart() override;

  // --- shared --------------------------------------------------------------------
  // Drops its coins and records its slot's death with the stage.
  void ReportDead();
  // The body opaque (or at `_value`) and its flash put away, for the next life.
  void FadeInBody(Handle<SpriteRenderer> body, float _value = 1.0f);
  // A hit the hero landed: the stage's combo counter.
  void IncreaseAttackCount();
  // Clip event: attack descriptor `index` from the attack point, facing the enemy's way.
  void EvtAttack(int index);
  // Keeps the enemy inside its zone every physics step (combat waves) until it goes
  // back into its pool.
  void SubscribeBoundryPosition();

protected:
  // The stage's hero, or null.
  IHero* hero() const;
  // No hero, or a dead one: the enemy's sequences end.
  bool heroGone() const;
  // Within [minX, maxX].
  bool inZone(float x) const;
  float firstAttackDelay() const;
  // A uniformly drawn entry, or 0 (logged once per enemy and list) from an empty list.
  enum class ListName : std::uint8_t { WanderDelay, AtkDelay, AtkNo, NearAtkNo };
  float randomDelay(const std::vector<float>& list, ListName name);
  int randomAttack(const std::vector<int>& list, ListName name);
  Random& random() const;
  // Runs `handler` every physics step of the stage while the enemy is out.
  void onMovementStep(std::function<void()> handler);
  // Ends every per-step subscription (InitEnemyType(1)).
  void endMovementSteps() { movement_.clear(); }
  // Waits until `deadline` + `seconds` of scaled time, so a run of short waits does
  // not creep by the rounding of each to whole frames.
  static Sequence waitOnClock(double& deadline, double seconds);

private:
  void warnEmpty(ListName name);
  std::uint8_t warnedLists_ = 0;
  EventConnections movement_;
};

} // namespace duskrun
