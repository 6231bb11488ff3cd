// The headless runner: its options, and that the same seed and script give the same frames.
#include "app/GameHost.h"
#include "app/Options.h"
#include "engine/assets/Content.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileIO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

namespace duskrun {
namespace {

// Takes the list by value so it can put the program name in front, where argv has it. The strings
// are only borrowed: whoever passes c_str() must keep the string alive through the call.
std::optional<AppOptions> parse(std::vector<const char*> args, std::string& error) {
  args.insert(args.begin(), "duskrun");
  return parseOptions(static_cast<int>(args.size()), args.data(), error);
}

// One command line and the outcome expected for it.
struct OptionCase {
  std::vector<const char*> args;
  const char* error; // empty when the arguments are good
};
// A failing case shows its command line.
void PrintTo(const OptionCase& c, std::ostream* out) {
  // GoogleTest finds this function through the argument's type, so it has to stay in the same
  // namespace as OptionCase.
  for (const char* arg : c.args) *out << arg << ' ';
}

// The rows that name a hero or stage pass this folder, because the numbers allowed come from the
// content; their messages list heroes 0 and 1.
constexpr const char* kContent = DUSKRUN_TEST_CONTENT;

// Its cases run under the suite name "Table/Options". The plain TEST(Options, ...) cases further
// down do not use this fixture and run as "Options".
class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, AreCheckedInOnePlace) {
  std::string error;
  auto options = parse(GetParam().args, error);
  // The conversion to std::string makes this a test of the text; two const char pointers would be
  // compared by address. A row's error only has to occur somewhere in the message, so it can leave
  // out parts that depend on the content, such as the list of stages.
  if (std::string(GetParam().error).empty()) {
    EXPECT_TRUE(options) << error;
  } else {
    EXPECT_FALSE(options);
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  }
}

// A headless run needs a length, but frames named by a dump or screenshot supply one, so
// "--headless" alone is refused while "--dump=out.json@5,10" is enough. With --frames 100 a dump
// at 100 is still allowed, while 20 is past --frames 10. The rows for unwritable targets rely on
// /no/such/folder not existing.
INSTANTIATE_TEST_SUITE_P(
    Table, Options,
    ::testing::Values(OptionCase{{"--headless", "--frames", "100", "--dump", "out.json@100"}, ""},
                      OptionCase{{"--headless", "--dump=out.json@5,10"}, ""},
                      OptionCase{{"--headless", "--screenshot", "shot.png@60"}, ""},
                      OptionCase{{"--headless"}, "needs --frames"},
                      OptionCase{{"--frames", "0"}, "--frames needs a whole number from 1"},
                      OptionCase{{"--frames", "ten"}, "--frames needs a whole number"},
                      OptionCase{{"--seed"}, "--seed needs a value"},
                      OptionCase{{"--dump", "out.json"}, "--dump needs FILE@FRAME"},
                      OptionCase{{"--dump", "out.json@3,x"}, "--dump needs FILE@FRAME"},
                      OptionCase{{"--headless=1"}, "takes no value"},
                      OptionCase{{"--warp"}, "unknown option --warp"},
                      OptionCase{{"stray"}, "unexpected argument"},
                      // Values the game cannot play are refused here, each naming what it takes.
                      OptionCase{{"--content", kContent, "--stage-path", "Stage/sandbox", "--hero", "1"}, ""},
                      OptionCase{{"--content", kContent, "--hero", "-1"}, "--hero needs a hero of the content (0, 1), not \"-1\""},
                      OptionCase{{"--content", kContent, "--hero", "2"}, "--hero needs a hero of the content (0, 1), not \"2\""},
                      OptionCase{{"--content", kContent, "--stage", "-1"}, "--stage needs a stage of the content ("},
                      OptionCase{{"--difficulty", "7"}, "--difficulty needs 0 (Normal) or 1 (Hard), not \"7\""},
                      OptionCase{{"--difficulty", "Hard"}, ""},
                      OptionCase{{"--control-type", "9"}, "--control-type needs 0 (touch layout) or 1 (gamepad or keyboard), not \"9\""},
                      OptionCase{{"--data-dir", ""}, "--data-dir needs a folder"},
                      OptionCase{{"--content", ""}, "--content needs a folder"},
                      OptionCase{{"--headless", "--frames", "5", "--screenshot", "noframe.png"}, "--screenshot needs FILE@FRAME"},
                      OptionCase{{"--headless", "--screenshot", "/no/such/folder/shot.png@5"},
                                 "--screenshot cannot write into /no/such/folder"},
                      OptionCase{{"--headless", "--dump", "/no/such/folder/d.json@5"}, "--dump cannot write into /no/such/folder"},
                      OptionCase{{"--headless", "--frames", "10", "--dump", "d.json@5,20"}, "--dump frame 20 is past --frames 10"},
                      OptionCase{{"--headless", "--frames", "10", "--screenshot", "s.png@20"},
                                 "--screenshot frame 20 is past --frames 10"}));

TEST(Options, ACommandLineThatCannotBePlayedExitsWith2AndOneLine) {
  const char* argv[] = {"duskrun", "--content", kContent, "--hero", "-1"};
  ::testing::internal::CaptureStderr();
  // The count must match argv above, program name included. Exit code 2 stands for a command line
  // that is refused; a run that was accepted and then fails gives 1, as the Runner tests show.
  EXPECT_EQ(runCommandLine(5, argv), 2);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  // Searching backwards from position 0 can only match at the start, so this asks whether the
  // message begins with the text.
  EXPECT_EQ(said.rfind("duskrun: --hero needs a hero of the content (0, 1)", 0), 0u) << said;
}

TEST(Options, DumpFramesAndTheLastOneEndingTheRun) {
  std::string error;
  auto options = parse({"--headless", "--dump", "d.json@30,10", "--seed", "7", "--scene", "Demo"}, error);
  ASSERT_TRUE(options) << error;
  // Without --frames the run lasts until the highest dump frame, 30, although 10 is written last.
  // The frame list itself keeps the order in which it was written.
  EXPECT_EQ(options->frames, 30);
  EXPECT_EQ(options->seed, 7u);
  EXPECT_EQ(options->scene, "Demo");
  EXPECT_EQ(options->dump->frames, (std::vector<long long>{30, 10}));
}

// Gives each test a temporary folder for its dumps, scripts and saved data, and can play the demo
// scene headless and return its dump.
class Runner : public ::testing::Test {
protected:
  std::filesystem::path dir;
  void SetUp() override {
    std::random_device device;
    // The random number keeps test processes that run at the same time out of each other's
    // folders.
    dir = std::filesystem::temp_directory_path() / ("duskrun-runner-" + std::to_string(device()));
    std::filesystem::create_directories(dir);
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
  }
  void TearDown() override {
    // The runs are given a data folder inside dir, so that setting is cleared before the folder is
    // deleted and does not reach later tests. The error code overload keeps a failed delete from
    // throwing.
    DataFolder::set({});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Plays 120 frames and returns the dump taken at frames 30 and 120, written to a file called
  // after name. Runs of one test share the same data folder, so a later run starts with whatever
  // an earlier one saved there.
  nlohmann::json run(const std::string& name, const std::string& seed) {
    const std::string dump = (dir / (name + ".json")).string() + "@30,120";
    // The paths are held in named strings because parse receives only their pointers.
    const std::string data = (dir / "data").string();
    std::string error;
    // The demo scene, whose fountain draws random sparks.
    auto options = parse({"--headless", "--frames", "120", "--seed", seed.c_str(), "--data-dir", data.c_str(),
                          "--dump", dump.c_str(), "--scene", "Demo"},
                         error);
    EXPECT_TRUE(options) << error;
    EXPECT_EQ(runHeadless(*options), 0);
    auto text = readFile(dir / (name + ".json"));
    EXPECT_TRUE(text);
    // If the dump could not be read, an empty object stands in for it, so the caller's check on
    // the number of frames fails normally instead of the parser throwing.
    return nlohmann::json::parse(text ? *text : "{}");
  }
};

TEST_F(Runner, SameSeedSameFramesAndTheSeedMatters) {
  nlohmann::json a = run("a", "5");
  nlohmann::json b = run("b", "5");
  nlohmann::json c = run("c", "6");
  // Indexing the two frames below needs both to be there, so the test stops here otherwise.
  ASSERT_EQ(a["frames"].size(), 2u);
  EXPECT_EQ(a["frames"][0]["frame"], 30);
  EXPECT_EQ(a["frames"][1]["frame"], 120);
  // Two runs that drew nothing would also be equal, so the comparison below is worth something
  // only if objects were dumped.
  EXPECT_FALSE(a["frames"][1]["objects"].empty());
  EXPECT_EQ(a["frames"], b["frames"]);
  // The demo's fountain draws random spots: another seed puts its sparks elsewhere.
  EXPECT_NE(a["frames"], c["frames"]);
}

TEST_F(Runner, AnInputScriptNamingWhatDoesNotExistIsRefused) {
  const auto script = dir / "typo.json";
  // Each list mixes in a misspelt name: "Jump", "Move" and the Gamepad button are right, while
  // "Jupm", "Mvoe" and both "Gamepda" are not.
  ASSERT_TRUE(writeFileAtomic(script, R"({"frames": [
    {"frame": 2, "press": ["Jump", "Jupm"], "axis": {"Move": [1, 0], "Mvoe": 1}},
    {"frame": 3, "press": ["<Gamepad>/buttonSouth", "<Gamepda>/buttonSouth"], "connect": ["Gamepda"]}]})"));
  const std::string data = (dir / "data").string();
  std::string error;
  auto options = parse({"--headless", "--frames", "5", "--data-dir", data.c_str(), "--input", script.c_str()}, error);
  // The command line itself is accepted; the names inside the script are checked only when the run
  // starts.
  ASSERT_TRUE(options) << error;
  LogCapture log;
  EXPECT_EQ(runHeadless(*options), 1);
  const std::string file = script.string();
  // Four reports are expected from one run, so the check must not stop at the first bad name. Each
  // gives the file, the place in it and the name, which lets the writer go straight to the typo.
  for (const std::string& report : std::vector<std::string>{file + ": frames[0].press: unknown action \"Jupm\"",
                                   file + ": frames[0].axis.Mvoe: unknown action \"Mvoe\"",
                                   file + ": frames[1].press: unknown device \"Gamepda\" in \"<Gamepda>/buttonSouth\"",
                                   file + ": frames[1].connect: unknown device \"Gamepda\""})
    EXPECT_TRUE(log.contains(report)) << report << "\n" << log.text();
  // The quotes matter: they make this look for the correct name as a report would print it.
  EXPECT_FALSE(log.contains("\"Jump\"")) << log.text();
}

TEST_F(Runner, AnUnknownSceneFailsClearly) {
  // A build index too large for any number type is as unknown as a wrong name.
  for (const char* scene : {"Nowhere", "99", "99999999999999999999"}) {
    std::string error;
    auto options = parse({"--headless", "--frames", "5", "--scene", scene}, error);
    // A scene name is not checked while parsing, so the failure has to come from the run, with
    // exit code 1.
    ASSERT_TRUE(options);
    EXPECT_EQ(runHeadless(*options), 1) << scene;
  }
}

} // namespace
} // namespace duskrun
