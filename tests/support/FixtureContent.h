#pragma once
// The game's content with a test's fixtures laid over it: a temporary folder holding a
// link to every entry of content/ and one more, `under`, to the fixtures folder, so a
// small test stage ("Test/Field") uses the game's templates, sprites and models as
// they ship. Removed with the object.
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace duskrun::test {

class FixtureContent {
public:
  FixtureContent(const std::filesystem::path& fixtures, const std::string& under = "Test") {
    namespace fs = std::filesystem;
    std::random_device device;
    root_ = fs::temp_directory_path() / ("duskrun-content-" + std::to_string(device()));
    fs::create_directories(root_);
    for (const auto& entry : fs::directory_iterator(DUSKRUN_TEST_CONTENT)) {
      if (entry.is_directory()) fs::create_directory_symlink(entry.path(), root_ / entry.path().filename());
      else fs::create_symlink(entry.path(), root_ / entry.path().filename());
    }
    fs::create_directory_symlink(fixtures, root_ / under);
  }
  ~FixtureContent() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  FixtureContent(const FixtureContent&) = delete;
  FixtureContent& operator=(const FixtureContent&) = delete;

  const std::filesystem::path& root() const { return root_; }

private:
  std::filesystem::path root_;
};

} // namespace duskrun::test
