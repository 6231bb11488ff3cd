/*
 * Carries one scene load at a time from request to activation. A request stores a PendingScene and
 * a SceneLoad shared with the caller; update() then advances the first and reports through the
 * second. Once the work is complete and the caller allows activation, update() replaces the active
 * scene and announces the new one.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace duskrun {

std::shared_ptr<SceneLoad> SceneManager::loadSceneAsync(int buildIndex) {
  if (!source_) {
    logError("no scene source: cannot load scene ", buildIndex);
    return nullptr;
  }
  auto pending = source_->begin(buildIndex);
  auto load = std::make_shared<SceneLoad>();
  load->buildIndex = buildIndex;
  if (!pending) {
    // A load already under way is left untouched by a bad index.
    load->failed = true;
    load->isDone = true;
    return load;
  }
  if (load_ && !load_->isDone) {
    logWarning("scene ", load_->buildIndex, " was still loading; loading ", buildIndex, " instead");
    // The earlier caller still holds this object, so it must be marked finished or a wait on
    // isDone would not end.
    load_->failed = true;
    load_->isDone = true;
  }
  pending_ = std::move(pending);
  load_ = load;
  return load;
}

void SceneManager::loadScene(int buildIndex) {
  auto load = loadSceneAsync(buildIndex);
  if (!load || load->failed) return;
  // Finish every slice now; activation still waits for the end of the frame.
  while (pending_ && pending_->advance() < 1.0f) {}
  load->progress = 0.9f;
}

void SceneManager::update() {
  if (!pending_ || !load_) return;
  // This runs even after loadScene() has finished every slice, so advance() must keep returning 1
  // once complete. Half done shows as 0.45.
  float progress = pending_->advance();
  // 0.9 means "ready, waiting for permission", as loading screens expect.
  load_->progress = progress >= 1.0f ? 0.9f : progress * 0.9f;
  if (progress >= 1.0f && !pending_->usable()) {
    logError("scene ", load_->buildIndex, " (", pending_->name(), ") cannot be loaded; staying in the current scene");
    load_->failed = true;
    load_->isDone = true;
    pending_.reset();
    load_.reset();
    return;
  }
  if (progress < 1.0f || !load_->allowSceneActivation) return;

  // The old scene goes first, so singletons of the new one find INSTANCE empty.
  const int oldSceneId = activeSceneId_;
  // Before the first activation the index is -1 and there is nothing to destroy.
  if (activeIndex_ >= 0) world_.destroyScene(oldSceneId);
  // Each activation takes a fresh id, so reloading the same build index still separates old
  // objects from new.
  const int sceneId = ++nextSceneId_;
  world_.setCurrentScene(sceneId);
  activeSceneId_ = sceneId;
  activeIndex_ = load_->buildIndex;
  activeName_ = pending_->name();
  bool ok = pending_->activate(world_, sceneId);
  pending_.reset();
  auto load = load_;
  // Cleared before the callback, so onSceneLoaded can request another load without it being taken
  // for one in progress.
  load_.reset();
  load->progress = 1.0f;
  load->isDone = true;
  load->failed = !ok;
  if (onSceneLoaded) onSceneLoaded(activeIndex_);
}

} // namespace duskrun
