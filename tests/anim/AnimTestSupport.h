#pragma once
// What the animation tests share: an engine with the animation system, a component
// that records the animation events it receives, a sprite target that records the
// frames it is shown, and controllers and clips written inline.
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/SpriteFrameTarget.h"
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <memory>
#include <string>
#include <vector>

namespace duskrun::test {

// Records "<label>:<operation>(<argument>)" for every event it answers.
class EventLog : public Component {
public:
  std::vector<std::string>* journal = nullptr;
  std::string label = "log";
  void note(const std::string& what) {
    if (journal) journal->push_back(label + ":" + what);
  }
  void EvtAttack(int index) { note("EvtAttack(" + std::to_string(index) + ")"); }
  void EvtMark(std::string text) { note("EvtMark(" + text + ")"); }
  void EvtPing() { note("EvtPing"); }
  void EvtPlay(std::string state) {
    note("EvtPlay(" + state + ")");
    if (auto* animator = object().getComponent<Animator>()) animator->play(state);
  }
  void EvtSwitchOff() {
    note("EvtSwitchOff");
    object().setActive(false);
  }
};

class FrameLog : public Component, public SpriteFrameTarget {
public:
  std::vector<std::string> shown;
  void setAnimatedSprite(const SpriteRef& sprite) override { shown.push_back(sprite.frame ? sprite.frame->name : "?"); }
};

inline Json parseJson(const char* text) { return Json::parse(text); }

// The sheets of content/sprites are the frames the clips show.
inline void useGameContent() {
  Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
  Content::instance().clearErrors();
}

inline std::shared_ptr<AnimationClip> clipFrom(const char* json, const std::string& name = "test-clip") {
  return AnimationClip::parse(parseJson(json), name);
}

// A controller from inline JSON whose states get the given clips by state name
// (states without one are a second long and draw nothing).
struct ClipFor {
  std::string state;
  std::shared_ptr<const AnimationClip> clip;
};
inline std::shared_ptr<AnimatorController> controllerFrom(const char* json, const std::vector<ClipFor>& clips = {}) {
  auto controller = AnimatorController::parse(parseJson(json), "test-controller");
  if (!controller) return nullptr;
  for (const ClipFor& c : clips) {
    const int index = controller->findState(c.state);
    if (index >= 0) controller->states[static_cast<size_t>(index)].clip = c.clip;
  }
  return controller;
}

struct AnimRig {
  AnimRig() { engine.addSystem(&system, 300); }
  ~AnimRig() {
    engine.world().destroyScene(engine.world().currentScene());
    engine.world().destroyScene(World::kPersistentScene);
    engine.removeSystem(&system);
  }
  Animator* animated(std::shared_ptr<const AnimatorController> controller, const std::string& name = "hero") {
    SceneObject* object = engine.world().createObject(name);
    auto* animator = object->addComponent<Animator>();
    animator->setController(std::move(controller));
    return animator;
  }
  // Runs frames of `dt` seconds (the engine caps one frame's time at 0.1 s).
  void frames(int count, double dt = 1.0 / 60.0) {
    for (int i = 0; i < count; ++i) engine.runFrame(dt);
  }
  void seconds(double total, double dt = 1.0 / 60.0) { frames(static_cast<int>(total / dt + 0.5), dt); }
  Engine engine;
  AnimationSystem system;
};

} // namespace duskrun::test
