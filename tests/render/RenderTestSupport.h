#pragma once
// What the render tests share: an engine with the animation and render systems (in a
// data folder of its own, so stored display settings never leak in), sprites and
// cameras made in code, a component that records visibility, and PNG comparison.
#include "engine/anim/AnimationSystem.h"
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace duskrun::test {

// A data folder under the system's temporary folder, removed afterwards.
class ScratchFolder {
public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& file) const { return path_ / file; }

private:
  std::filesystem::path path_;
};

struct RenderRig {
  explicit RenderRig(SystemConfig config = {}) : data("render-data") {
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    Content::instance().clearErrors();
    DataFolder::set(data.path());
    render = std::make_unique<RenderSystem>(config);
    engine.addSystem(&animation, 300);
    engine.addSystem(render.get(), 400);
  }
  ~RenderRig() {
    engine.world().destroyScene(engine.scenes().activeSceneId());
    engine.world().destroyScene(World::kPersistentScene);
    engine.world().destroyScene(engine.world().currentScene());
    engine.removeSystem(render.get());
    engine.removeSystem(&animation);
    render.reset();
    DataFolder::set({});
  }
  void frames(int count, double dt = 1.0 / 90.0) {
    for (int i = 0; i < count; ++i) engine.runFrame(dt);
  }
  Camera* camera(Vec2 at, float size, const std::string& name = "Camera") {
    SceneObject* object = engine.world().createObject(name);
    object->transform().setPosition(at);
    auto* c = object->addComponent<Camera>();
    c->orthographicSize = size;
    return c;
  }
  SpriteRenderer* sprite(const std::string& frame, Vec2 at, const std::string& name = "Sprite");

  ScratchFolder data;
  Engine engine;
  AnimationSystem animation;
  std::unique_ptr<RenderSystem> render;
};

// Records "visible" and "invisible" as its object hears them.
class VisibilityLog : public Component {
public:
  std::vector<std::string> heard;
  void onBecameVisible() override { heard.push_back("visible"); }
  void onBecameInvisible() override { heard.push_back("invisible"); }
};

struct ImageDiff {
  bool loaded = false;
  bool sameSize = false;
  double meanDifference = 0.0; // per channel, 0..255
  double differingShare = 0.0; // pixels with a channel off by more than 48
};

ImageDiff compareImages(const std::string& a, const std::string& b);

// The colour of one pixel of a PNG (r, g, b, a in 0..255); all -1 when unreadable.
struct Pixel {
  int r = -1, g = -1, b = -1, a = -1;
};
Pixel pixelAt(const std::string& file, int x, int y);

} // namespace duskrun::test
