/*
 * Builds a small physics world in which combat tests place fighters and hitboxes and see who gets
 * hit. A test makes a CombatScene, adds objects with fighter() and hitbox(), advances it with
 * step() or seconds(), then reads the fighters' counters or the journal. Fighters made by the
 * scene share that one journal, so the order of calls across several targets can be checked too.
 * The returned pointers belong to objects in the engine's world and must not be used after the
 * scene is gone.
 */
#pragma once
// The least scene hitboxes need: an engine with the game's physics layers, fighters
// that write down what the damage contract hands them, and hitboxes built in code.
#include "combat/HitBoxControl.h"
#include "combat/IDamage.h"
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace duskrun::test {

// Has to equal the physics step, or step() would no longer run one step per frame.
inline constexpr double kStep = 0.02;

// A target that records every contract call, in order, as "Name:Call".
class Fighter : public Component, public IDamage {
public:
  // Not owned. It may stay null, in which case the calls are still counted but not written down.
  std::vector<std::string>* journal = nullptr;
  bool dashing = false;
  float taken = 0.0f;
  int hits = 0;
  // Stays -1 until the first hit, then holds the child index of the latest one, whereas taken adds
  // up over the hits.
  int lastChild = -1;
  Vec2 lastKnock{};
  float lastKnockDuration = 0.0f;

  void note(const std::string& call) {
    if (journal) journal->push_back(object().name() + ":" + call);
  }
  void TakenDamage(float damage, int childindex) override {
    taken += damage;
    ++hits;
    lastChild = childindex;
    note("TakenDamage");
  }
  void Knock(Vec2 pow, float duration) override {
    lastKnock = pow;
    lastKnockDuration = duration;
    note("Knock");
  }
  void AwakeFromKnock() override { note("AwakeFromKnock"); }
  // The question is journaled as well, so a test can tell whether it was asked and whether that
  // came before the damage. The answer is whatever the test put in dashing.
  bool CheckIsDash() override {
    note("CheckIsDash");
    return dashing;
  }
  void Hurting() override { note("Hurting"); }
};

// The defaults describe a player's hitbox that damages the "Enemy" layer, which is also the
// default layer of fighter(), so a default pair can meet without further setup.
struct HitBoxSetup {
  int id = 0;
  Vec2 size{1.0f, 1.0f};
  float lifetime = 1.0f;
  float damage = 10.0f;
  const char* layer = "PlayerHitBox";
  const char* tag = "PlayerHitbox";
  const char* damages = "Enemy";
  bool hitonce = false;
  bool alwaysActive = false;
  float speed = 0.0f;
  bool kinematic = false;
};

class CombatScene {
public:
  CombatScene() {
    // The content root comes first because fromContent() reads the physics settings from it.
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    physics_ = std::make_unique<PhysicsSystem>(SystemConfig{}, PhysicsSettings::fromContent());
    engine_.addSystem(physics_.get(), PhysicsSystem::kPriority);
  }
  ~CombatScene() {
    // The engine was given a raw pointer, so the system is taken out of it before being freed.
    engine_.removeSystem(physics_.get());
    physics_.reset();
  }
  CombatScene(const CombatScene&) = delete;
  CombatScene& operator=(const CombatScene&) = delete;

  Engine& engine() { return engine_; }
  World& world() { return engine_.world(); }
  PhysicsSystem& physics() { return *physics_; }
  // Frames of exactly one physics step each.
  void step(int steps = 1) {
    for (int i = 0; i < steps; ++i) engine_.runFrame(kStep);
  }
  // Adding 0.5 rounds to the nearest step. For 0.3 s, a quotient that came out just under 15 would
  // otherwise be cut to 14.
  void seconds(double s) { step(static_cast<int>(s / kStep + 0.5)); }

  Fighter* fighter(const std::string& name, Vec2 at, const char* layer = "Enemy") {
    SceneObject* o = world().createObject(name);
    o->setLayer(Layers::index(layer));
    o->transform().setPosition(at);
    auto* body = o->addComponent<RigidBody>();
    // Without gravity a fighter stays at the height the test chose, with no ground needed.
    body->setGravityScale(0.0f);
    o->addComponent<BoxCollider>()->setSize({1.0f, 1.0f});
    auto* f = o->addComponent<Fighter>();
    f->journal = &journal;
    return f;
  }

  HitBoxControl* hitbox(const HitBoxSetup& setup, Vec2 at, bool active = true) {
    SceneObject* o = world().createObject("HitBox" + std::to_string(setup.id));
    // Fields first, as a template sets them, then the hooks.
    o->setActive(false);
    o->setLayer(Layers::index(setup.layer));
    o->setTag(setup.tag);
    o->transform().setPosition(at);
    if (setup.kinematic) o->addComponent<RigidBody>()->setBodyType(BodyType::Kinematic);
    auto* box = o->addComponent<BoxCollider>();
    box->setSize(setup.size);
    box->setTrigger(true);
    auto* h = o->addComponent<HitBoxControl>();
    h->bc = box;
    h->id = setup.id;
    h->lifetime = setup.lifetime;
    h->damage = setup.damage;
    // The mask has one bit per layer: a layer with index 3 gives 1 << 3, which is 8.
    h->damageOnLayer = LayerMask{1} << Layers::index(setup.damages);
    h->hitonce = setup.hitonce;
    h->alwaysActive = setup.alwaysActive;
    h->speed = setup.speed;
    if (active) o->setActive(true);
    return h;
  }

  // Declared before engine_ and so destroyed after it, because the fighters in its world hold a
  // raw pointer to this.
  std::vector<std::string> journal;
  LogCapture log;

private:
  Engine engine_;
  std::unique_ptr<PhysicsSystem> physics_;
};

} // namespace duskrun::test
