// A player's rebind in the stage: the hero answers the new key at once and after the
// game is started again on the same data folder, and the old key no longer jumps.
#include "StageFixture.h"

#include "engine/input/InputBindingSlot.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/FileIO.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace duskrun::test {
namespace {

class RebindInStage : public StageFixture {};

constexpr Vec2 kOpenFloor{40.0f, 3.2f};

// The hero's height in each dumped frame of a headless run.
std::map<long long, float> heroHeights(const std::filesystem::path& dump) {
  std::map<long long, float> out;
  auto text = readFile(dump);
  if (!text) return out;
  const auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded()) return out;
  for (const auto& frame : doc["frames"])
    for (const auto& object : frame["objects"])
      for (const auto& component : object["components"])
        if (component["type"] == "PlayerMotor")
          out[frame["frame"].get<long long>()] = object["position"][1].get<float>();
  return out;
}

TEST_F(RebindInStage, JumpOnLJumpsSpaceNoLongerDoesAndARestartKeepsIt) {
  openStage(0);
  placeHero(kOpenFloor);
  InputSystem& input = *InputSystem::current();
  InputBindingSlot jump;
  for (const InputBindingSlot& s : InputBindingSlot::of(*motor()->controller->jumpkey))
    if (s.defaultPath() == "<Keyboard>/space") jump = s;
  ASSERT_TRUE(input.rebinder().start(jump));
  press("<Keyboard>/l");
  ASSERT_EQ(input.rebinder().status(), RebindStatus::Bound);
  seconds(0.2);
  EXPECT_TRUE(grounded()) << "the key that answered the rebind did not jump";

  press("<Keyboard>/space");
  seconds(0.2);
  EXPECT_TRUE(grounded()) << "Space no longer jumps";
  press("<Keyboard>/l");
  seconds(0.1);
  EXPECT_FALSE(grounded()) << "L jumps";
  EXPECT_GT(velocity().y, 0.0f);

#ifdef DUSKRUN_EXECUTABLE
  // The game started again on the same data folder, in a process of its own.
  const auto dir = dataFolder();
  const auto script = dir / "jump.json";
  std::ofstream(script) << R"({"frames": [
    {"frame": 100, "press": ["<Keyboard>/space"]}, {"frame": 102, "release": ["<Keyboard>/space"]},
    {"frame": 200, "press": ["<Keyboard>/l"]}, {"frame": 202, "release": ["<Keyboard>/l"]}]})";
  const auto dump = dir / "dump.json";
  const std::string command = std::string("\"") + DUSKRUN_EXECUTABLE + "\" --headless --data-dir \"" + dir.string() +
                              "\" --content \"" + DUSKRUN_TEST_CONTENT +
                              "\" --stage-path Stage/sandbox --hero 0 --input \"" + script.string() + "\" --dump \"" +
                              dump.string() + "@99,115,199,215\" 2>\"" + (dir / "log.txt").string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << readFile(dir / "log.txt").value_or("");
  auto y = heroHeights(dump);
  ASSERT_EQ(y.size(), 4u);
  EXPECT_NEAR(y[115], y[99], 0.01f) << "Space still does not jump";
  EXPECT_GT(y[215], y[199] + 1.0f) << "L still jumps";
#else
  GTEST_SKIP() << "built without the game, so no restart";
#endif
}

} // namespace
} // namespace duskrun::test
