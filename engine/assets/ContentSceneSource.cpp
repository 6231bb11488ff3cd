/*
 * Supplies the scene manager with scenes read from content files. The constructor reads the build
 * list into scenes_, whose positions are the build indexes that indexOf returns and begin accepts.
 * begin hands out a PendingContentScene, which loads its file on the first advance and creates its
 * objects in activate. A scene that failed to load shows up through usable and makes activate
 * return false.
 */
#include "engine/assets/ContentSceneSource.h"

#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <charconv>

namespace duskrun {
namespace {

// Loads in two slices (read and check the file, then hold it ready) so a loading
// screen sees progress; the objects are built on activation, in one frame.
class PendingContentScene : public PendingScene {
public:
  explicit PendingContentScene(std::string path) : path_(std::move(path)) {}

  float advance() override {
    // The first call does the loading and returns 0.5, whether it worked or not; later calls do
    // nothing and return 1. Success has to be read from usable.
    if (step_ == 0) {
      step_ = 1;
      doc_ = Content::instance().loadJson(path_);
      if (doc_ && (!doc_->is_object() || doc_->value("type", "") != "Scene" || !doc_->contains("objects") ||
                   !(*doc_)["objects"].is_array())) {
        Content::instance().report(path_ + ".json", "objects", "a scene needs \"type\": \"Scene\" and a list of objects");
        // Dropping the document is what marks the scene unusable for usable and activate.
        doc_.reset();
      }
      return 0.5f;
    }
    return 1.0f;
  }

  bool activate(World& world, int sceneId) override {
    (void)sceneId;
    if (!doc_) return false;
    const auto& objects = (*doc_)["objects"];
    for (const auto& node : objects) {
      InstantiateOptions options;
      // Without this the default position in the options would replace the one written in the
      // scene file.
      options.keepTemplatePosition = true;
      // A node that cannot be built is reported there and skipped, so the scene still activates
      // with the others.
      instantiateNode(world, node, path_ + ".json", options);
    }
    return true;
  }

  // Before the first advance nothing is known yet, so the scene counts as usable.
  bool usable() const override { return step_ == 0 || doc_ != nullptr; }

  // Falls back to the path before loading, after a failed load, or when the file gives no name as
  // a string.
  std::string name() const override {
    if (doc_ && doc_->contains("name") && (*doc_)["name"].is_string()) return (*doc_)["name"].get<std::string>();
    return path_;
  }

private:
  std::string path_;
  std::shared_ptr<const nlohmann::json> doc_;
  // 0 until the file has been tried, 1 afterwards.
  int step_ = 0;
};

} // namespace

ContentSceneSource::ContentSceneSource(std::string buildListPath) {
  auto doc = Content::instance().loadJson(buildListPath);
  if (!doc) return;
  if (!doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array()) {
    Content::instance().report(buildListPath + ".json", "scenes", "expected a list of scene paths");
    return;
  }
  // A bad entry takes no index: if the second of three is not a string, the third gets build index
  // 1.
  for (const auto& entry : (*doc)["scenes"]) {
    if (entry.is_string()) scenes_.push_back(entry.get<std::string>());
    else Content::instance().report(buildListPath + ".json", "scenes", "expected a scene path, got " + entry.dump());
  }
}

std::unique_ptr<PendingScene> ContentSceneSource::begin(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    logError("no scene with build index ", buildIndex, " (", sceneCount(), " in the build list)");
    return nullptr;
  }
  return std::make_unique<PendingContentScene>(scenes_[buildIndex]);
}

int ContentSceneSource::indexOf(const std::string& nameOrPath) const {
  // Text made of digits alone is taken as an index, even if a scene has that name. Something like
  // "-1" is searched as a name instead.
  if (!nameOrPath.empty() && nameOrPath.find_first_not_of("0123456789") == std::string::npos) {
    int index = -1;
    auto [end, error] = std::from_chars(nameOrPath.data(), nameOrPath.data() + nameOrPath.size(), index);
    // A number too large for int sets error and gives -1, as does one past the end of the list.
    return (error == std::errc() && index < sceneCount()) ? index : -1;
  }
  for (size_t i = 0; i < scenes_.size(); ++i) {
    const std::string& path = scenes_[i];
    const size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    // The first match wins, so of two scenes with the same last part the later one needs its full
    // path.
    if (path == nameOrPath || last == nameOrPath) return static_cast<int>(i);
  }
  return -1;
}

} // namespace duskrun
