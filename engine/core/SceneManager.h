#pragma once
// Scenes by build index (the game has 0 title, 1 home, 2 stage), loaded over several
// frames with a progress value, activation held back until allowed. Where a scene's
// objects come from is a SceneSource (engine/assets reads scene files from content).
#include <functional>
#include <memory>
#include <string>

namespace duskrun {

class World;

// One scene being prepared: each advance() does one slice of the work.
class PendingScene {
public:
  virtual ~PendingScene() = default;
  // Does the next slice; returns the progress so far, 0 to 1 (1: ready to activate).
  virtual float advance() = 0;
  // Builds the scene's objects into the world under `sceneId`. False on failure.
  virtual bool activate(World& world, int sceneId) = 0;
  // False once preparing found the scene unusable: the load fails and the current
  // scene stays.
  virtual bool usable() const { return true; }
  virtual std::string name() const = 0;
};

class SceneSource {
public:
  virtual ~SceneSource() = default;
  virtual int sceneCount() const = 0;
  // Null (after logging why) when the index has no scene.
  virtual std::unique_ptr<PendingScene> begin(int buildIndex) = 0;
  // Scenes can also be named by path, for demos and tests; -1 when unknown.
  virtual int indexOf(const std::string& nameOrPath) const {
    (void)nameOrPath;
    return -1;
  }
};

// What loadSceneAsync hands back. Progress stops at 0.9 while activation is held
// back, the way loading screens expect; isDone turns true once the scene is active.
struct SceneLoad {
  float progress = 0.0f;
  bool allowSceneActivation = true;
  bool isDone = false;
  bool failed = false;
  int buildIndex = -1;
};

class SceneManager {
public:
  explicit SceneManager(World& world) : world_(world) {}

  void setSource(std::shared_ptr<SceneSource> source) { source_ = std::move(source); }
  SceneSource* source() const { return source_.get(); }

  // Begins loading; the current scene stays until the new one activates at the end
  // of a frame. A second request replaces a pending one. Null if there is no source.
  std::shared_ptr<SceneLoad> loadSceneAsync(int buildIndex);
  // Loads and activates at the end of this frame, without waiting.
  void loadScene(int buildIndex);

  int activeSceneIndex() const { return activeIndex_; }
  const std::string& activeSceneName() const { return activeName_; }
  int activeSceneId() const { return activeSceneId_; }

  // Called by the engine once per frame, at its end.
  void update();

  // Runs after a scene became active, with its build index.
  std::function<void(int)> onSceneLoaded;

private:
  World& world_;
  std::shared_ptr<SceneSource> source_;
  std::unique_ptr<PendingScene> pending_;
  std::shared_ptr<SceneLoad> load_;
  int activeIndex_ = -1;
  int activeSceneId_ = 1;
  int nextSceneId_ = 1;
  std::string activeName_;
};

} // namespace duskrun
