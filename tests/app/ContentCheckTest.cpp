// Every scene in the build list loads and plays a second headless without a single
// content report, with every linked module's systems running.
#include "app/GameHost.h"
#include "engine/assets/Content.h"
#include "engine/assets/ContentSceneSource.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

namespace duskrun {
namespace {

std::vector<std::string> buildList() {
  Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
  ContentSceneSource source;
  return source.scenes();
}

class EveryScene : public ::testing::TestWithParam<std::string> {};

// Scenes that are only ever entered with a choice made beforehand get it here, as the
// command line gives it.
std::map<std::string, std::string> launchOptions(const std::string& scene) {
  if (scene == "Scenes/Stage") return {{"stage-path", "Stage/sandbox"}, {"hero", "1"}};
  return {};
}

TEST_P(EveryScene, LoadsAndPlaysWithoutContentReports) {
  std::random_device device;
  const auto data = std::filesystem::temp_directory_path() / ("duskrun-scene-" + std::to_string(device()));
  Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
  Content::instance().clearErrors();
  AppOptions options;
  options.headless = true;
  options.dataDir = data.string();
  options.scene = GetParam();
  options.all = launchOptions(GetParam());
  {
    LogCapture log;
    GameHost host(options, true);
    ASSERT_TRUE(host.start()) << log.text();
    for (int frame = 0; frame < 90; ++frame) host.engine().runFrame(1.0 / 90.0);
    EXPECT_TRUE(Content::instance().errors().empty()) << Content::instance().errors().front();
    EXPECT_FALSE(log.contains("error:")) << log.text();
  }
  DataFolder::set({});
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
}

INSTANTIATE_TEST_SUITE_P(BuildList, EveryScene, ::testing::ValuesIn(buildList()), [](const auto& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

} // namespace
} // namespace duskrun
