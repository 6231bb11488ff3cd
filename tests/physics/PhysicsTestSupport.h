#pragma once
// A physics world with the game's layers, a way to make small scenes, and a
// component that writes down every contact it hears.
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace duskrun::test {

inline constexpr double kStep = 0.02;

class ContactJournal : public Component {
public:
  explicit ContactJournal(std::vector<std::string>* j = nullptr) : journal(j) {}
  std::vector<std::string>* journal = nullptr;
  std::vector<Collision> contacts;
  void note(const std::string& what, const Collider& other) {
    if (journal) journal->push_back(object().name() + " " + what + " " + other.object().name());
  }
  void onTriggerEnter(Collider& other) override { note("trigger-enter", other); }
  void onTriggerExit(Collider& other) override { note("trigger-exit", other); }
  void onContactEnter(const Collision& c) override {
    contacts.push_back(c);
    note("enter", *c.collider);
  }
  void onContactExit(const Collision& c) override { note("exit", *c.collider); }
};

// Points content at the game's own folder before anything reads it.
struct GameContent {
  GameContent() { Content::instance().setRoot(DUSKRUN_TEST_CONTENT); }
};

// An engine with a physics system of the game's layers, and helpers for small scenes.
class PhysicsScene {
public:
  PhysicsScene() : physics_(std::make_unique<PhysicsSystem>(SystemConfig{}, PhysicsSettings::fromContent())) {
    engine_.addSystem(physics_.get(), PhysicsSystem::kPriority);
  }
  ~PhysicsScene() {
    // The system goes first, as in the app: objects torn down after it deliver nothing.
    engine_.removeSystem(physics_.get());
    physics_.reset();
  }
  PhysicsScene(const PhysicsScene&) = delete;
  PhysicsScene& operator=(const PhysicsScene&) = delete;

  // One frame of exactly one physics step.
  void step(int steps = 1) {
    for (int i = 0; i < steps; ++i) engine_.runFrame(kStep);
  }

  SceneObject* object(const std::string& name, Vec2 position, const char* layer = "Default",
                      SceneObject* parent = nullptr) {
    SceneObject* o = engine_.world().createObject(name, parent);
    o->setLayer(Layers::index(layer));
    if (parent)
      o->transform().setLocalPosition(position);
    else
      o->transform().setPosition(position);
    return o;
  }
  // A static box.
  BoxCollider* box(const std::string& name, Vec2 position, Vec2 size, const char* layer = "Default") {
    SceneObject* o = object(name, position, layer);
    auto* c = o->addComponent<BoxCollider>();
    c->setSize(size);
    o->addComponent<ContactJournal>(&journal_);
    return c;
  }
  // A dynamic box.
  RigidBody* body(const std::string& name, Vec2 position, Vec2 size, const char* layer = "Default",
                  SceneObject* parent = nullptr) {
    SceneObject* o = object(name, position, layer, parent);
    auto* rb = o->addComponent<RigidBody>();
    o->addComponent<BoxCollider>()->setSize(size);
    o->addComponent<ContactJournal>(&journal_);
    return rb;
  }
  size_t count(const std::string& line) const {
    size_t n = 0;
    for (const auto& l : journal_) n += l == line ? 1 : 0;
    return n;
  }

  GameContent content_;
  // Declared before the engine: components that outlive a test write into it.
  std::vector<std::string> journal_;
  Engine engine_;
  std::unique_ptr<PhysicsSystem> physics_;
};

class PhysicsTest : public ::testing::Test, public PhysicsScene {};

} // namespace duskrun::test
