// The hero's reactions to the trigger zones and solids of a stage: hint zones, the
// checkpoint, the boss walk-in and fight, the victory zone, the world's bounds, deadly
// ground and the platforms it stands on.
#include "player/PlayerMotor.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "manager/GameManager.h"
#include "manager/Loading.h"
#include "player/State.h"
#include "stage/StageControl.h"
#include "stage/TutorialCls.h"

#include <charconv>

namespace duskrun {

namespace {

// A hint zone's number is its object's name ("3"); anything else is a content slip.
bool hintNumber(const SceneObject& zone, std::uint8_t& number) {
  const std::string& name = zone.name();
  unsigned value = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (error != std::errc{} || end != name.data() + name.size() || value > 255) {
    logWarning("hint zone \"", zone.path(), "\": its name must be the hint's number (0 to 255)");
    return false;
  }
  number = static_cast<std::uint8_t>(value);
  return true;
}

} // namespace

void PlayerMotor::onTriggerEnter(Collider& other) {
  if (isdead) return;
  SceneObject& zone = other.object();
  StageControl* stage = StageControl::INSTANCE.get();
  if (zone.compareTag(Tags::kTutorial)) {
    std::uint8_t page = 0;
    TutorialCls* hints = TutorialCls::INSTANCE.get();
    if (hints && state && hintNumber(zone, page)) {
      // Gamepad play has its own hint sets, after the touch sets of both heroes.
      const int set = state->id + (stage && stage->hud.connectcontroller ? 2 : 0);
      hints->FadeInTutorial(static_cast<std::uint8_t>(set), page);
    }
  } else if (zone.compareTag(Tags::kCheckPoint)) {
    const Vec2 at = zone.transform().position();
    offerInteraction(0, {at.x + 2.0f, at.y}, [this] { EvtSaveCheckPoint(); });
  } else if (zone.compareTag(Tags::kBossZone)) {
    startbossfight = true;
    bossfightdir = (!zone.name().empty() && zone.name().back() == '0') ? -1 : 1;
    if (stage) stage->bossroad.InitBoss();
    // Used once: the walk-in and the boss set-up must not run again.
    zone.world().destroy(&zone);
  } else if (zone.compareTag(Tags::kBossFight)) {
    startbossfight = false;
    if (stage) stage->bossroad.ReadyBoss();
    zone.world().destroy(&zone);
  } else if (zone.compareTag(Tags::kTestVictory)) {
    GameManager* manager = GameManager::INSTANCE.get();
    if (stage) stage->Victory();
    if (manager) manager->isvictory = true;
    schedule("VictoryLoad", 5.0f);
    zone.world().destroy(&zone);
  } else if (zone.compareTag(Tags::kWorldBound)) {
    // Fallen out of the world: no revive, as there is nowhere to come back to, and the
    // body stops where it fell instead of falling for ever.
    if (rb) {
      rb->setVelocity({0.0f, 0.0f});
      rb->setSimulated(false);
    }
    if (state) state->setHp(0.0f);
    setIsdead(true);
  }
}

void PlayerMotor::onTriggerExit(Collider& other) {
  if (isdead) return;
  SceneObject& zone = other.object();
  if (zone.compareTag(Tags::kTutorial)) {
    if (TutorialCls* hints = TutorialCls::INSTANCE.get()) hints->FadeOutTutorial();
  } else if (zone.compareTag(Tags::kCheckPoint)) {
    withdrawInteraction(0);
  }
}

void PlayerMotor::VictoryLoad() {
  Loading* loading = Loading::INSTANCE.get();
  if (!loading) return;
  loading->ChangeMusicOnload(true, true, 4);
  loading->StartLoadingGame(1, -1, false);
}

void PlayerMotor::onContactEnter(const Collision& collision) {
  SceneObject* other = collision.object;
  if (!other) return;
  if (other->compareTag(Tags::kDeadZone)) {
    TakenDamage(20.0f);
    return;
  }
  if (other->compareTag(Tags::kOneWayPlatform)) {
    // Met on the way up through it, it is not stood on yet; the hero may still come to
    // rest on it while touching (see onUpdate).
    if (!restsOn(collision.collider)) {
      risingthrough_ = other;
      risingthroughcollider_ = collision.collider;
      return;
    }
    standOnOneWayPlatform(*other, collision.collider);
  } else if (other->compareTag(Tags::kPlatform)) {
    object().setParent(other);
  }
}

bool PlayerMotor::restsOn(const Collider* surface) const {
  if (!surface || !rb) return false;
  Vec2 lower, upper;
  surface->bounds(lower, upper);
  // Feet at its top (within a sliver) and not rising.
  return transform().position().y >= upper.y - 0.1f && rb->velocity().y <= 0.01f;
}

void PlayerMotor::standOnOneWayPlatform(SceneObject& platform, Collider* surface) {
  object().setParent(&platform);
  const Vec2 at = platform.transform().position();
  offerInteraction(1, {at.x, at.y + 4.5f}, [this] { OneWayPlatformDrop(); });
  currentonewayplatform = surface;
}

void PlayerMotor::onContactExit(const Collision& collision) {
  SceneObject* other = collision.object;
  if (!other) return;
  if (other->compareTag(Tags::kOneWayPlatform)) {
    // Passed through without ever resting on it: there is nothing to leave.
    if (risingthrough_.get() == other) {
      risingthrough_ = nullptr;
      return;
    }
    leaveOneWayPlatform();
  } else if (other->compareTag(Tags::kPlatform)) {
    object().setParent(nullptr);
  }
}

} // namespace duskrun
