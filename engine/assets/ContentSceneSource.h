#pragma once
// Scenes from content: content/Scenes/build.json lists scene files by build index,
//
//   {"type": "BuildSettings", "scenes": ["Scenes/Title", "Scenes/Home", "Scenes/Stage"]}
//
// and each scene file holds the scene's root objects as template nodes:
//
//   {"type": "Scene", "name": "Demo", "objects": [{"name": "Spinner", "components": [...]}]}
#include "engine/core/SceneManager.h"

#include <string>
#include <vector>

namespace duskrun {

class ContentSceneSource : public SceneSource {
public:
  // Reads the build list; a missing or broken list leaves no scenes (and says why).
  explicit ContentSceneSource(std::string buildListPath = "Scenes/build");

  int sceneCount() const override { return static_cast<int>(scenes_.size()); }
  std::unique_ptr<PendingScene> begin(int buildIndex) override;
  // A build index by number ("2"), by scene path ("Scenes/Demo") or by its last part ("Demo").
  int indexOf(const std::string& nameOrPath) const override;
  const std::vector<std::string>& scenes() const { return scenes_; }

private:
  std::vector<std::string> scenes_;
};

} // namespace duskrun
