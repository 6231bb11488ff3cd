// Stored preferences, the device identifier, the data folder and the random source.
#include "TestSupport.h"

#include "engine/core/InputScript.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/FileIO.h"
#include "engine/platform/Network.h"
#include "engine/platform/Prefs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/resource.h>

namespace duskrun::test {
namespace {

TEST(Prefs, SurviveARestartAndKeepTheirKinds) {
  TempDataFolder data;
  // Makes Prefs forget what it holds in memory, so that the next access reads from the temporary
  // folder just set up.
  Prefs::reload();
  Prefs::setInt("loadstage", 1);
  Prefs::setFloat("volume", 0.25f);
  Prefs::setString("intro", "seen");
  Prefs::reload(); // as if the game started again
  EXPECT_EQ(Prefs::getInt("loadstage"), 1);
  EXPECT_FLOAT_EQ(Prefs::getFloat("volume"), 0.25f);
  EXPECT_EQ(Prefs::getString("intro"), "seen");
  EXPECT_EQ(Prefs::getInt("intro", -1), -1) << "a string is not read as an int";
  EXPECT_EQ(Prefs::getInt("absent", 7), 7);
  Prefs::deleteKey("loadstage");
  Prefs::reload();
  EXPECT_FALSE(Prefs::hasKey("loadstage"));
  EXPECT_TRUE(Prefs::hasKey("intro"));
  EXPECT_FALSE(std::filesystem::exists(Prefs::file().string() + ".tmp")) << "no temporary file left behind";
  Prefs::reload();
}

TEST(Prefs, AnUnreadableFileIsKeptAsideNotOverwritten) {
  TempDataFolder data;
  // Forgets now and reads on the next access: the bad file is written after this call and still
  // met by getInt, inside the log capture.
  Prefs::reload();
  { std::ofstream(Prefs::file()) << "{ not json"; }
  LogCapture log;
  EXPECT_EQ(Prefs::getInt("loadstage", 3), 3);
  // The first write after the failed read is where the bad file could be lost; its text must be
  // found under another name afterwards.
  Prefs::setInt("loadstage", 0);
  int kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data.path()))
    if (entry.path().filename().string().rfind("prefs.json.unreadable-", 0) == 0) {
      ++kept;
      EXPECT_EQ(*readFile(entry.path()), "{ not json");
    }
  EXPECT_EQ(kept, 1);
  EXPECT_TRUE(log.contains("unreadable"));
  // Reads the file again, so the 0 comes from disk; the default of 3 would show that the write was
  // lost.
  Prefs::reload();
  EXPECT_EQ(Prefs::getInt("loadstage", 3), 0);
  Prefs::reload();
}

TEST(DataFolder, FollowsTheEnvironmentInItsOrder) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  const char* savedDir = std::getenv("DUSKRUN_DATA_DIR");
  // Copied because setenv may invalidate what getenv returned. Afterwards the two pointers serve
  // only as null tests, telling an unset variable from an empty one.
  std::string xdg = savedXdg ? savedXdg : "", dir = savedDir ? savedDir : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  unsetenv("DUSKRUN_DATA_DIR");
  EXPECT_EQ(DataFolder::fromEnvironment(), std::filesystem::path("/tmp/xdg-test/duskrun"));
  // Now both are set and this one wins; it is used as it stands, with no duskrun folder added.
  setenv("DUSKRUN_DATA_DIR", "/tmp/elsewhere", 1);
  EXPECT_EQ(DataFolder::fromEnvironment(), std::filesystem::path("/tmp/elsewhere"));
  if (savedXdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  if (savedDir) setenv("DUSKRUN_DATA_DIR", dir.c_str(), 1); else unsetenv("DUSKRUN_DATA_DIR");
}

TEST(DeviceId, IsCreatedOnceAndKept) {
  TempDataFolder data;
  const std::string first = DeviceId::get();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(DeviceId::get(), first);
  { std::ofstream(data.path() / "device-id") << "garbage"; }
  // The file changed after get had already answered twice, so a value remembered in memory would
  // not do: get has to look at the file and turn down content that is no identifier.
  EXPECT_NE(DeviceId::get(), first);
}

TEST(Network, TheProviderDecidesReachability) {
  Network::setProvider([] { return Reachability::NotReachable; });
  EXPECT_EQ(Network::reachability(), Reachability::NotReachable);
  Network::setProvider([] { return Reachability::ReachableViaCarrier; });
  EXPECT_EQ(Network::reachability(), Reachability::ReachableViaCarrier);
  // Takes the test's provider out again, since it would otherwise stay for later tests.
  Network::setProvider({});
}

TEST(FileIO, AtomicWriteReplacesWholeOrNotAtAll) {
  TempDataFolder data;
  // The folder deep does not exist yet; the write has to create it.
  const auto file = data.path() / "deep" / "save.bin";
  ASSERT_TRUE(writeFileAtomic(file, "first"));
  ASSERT_TRUE(writeFileAtomic(file, "second"));
  EXPECT_EQ(*readFile(file), "second");
  LogCapture log;
  // A folder where the file should be: the write fails and says so.
  std::filesystem::create_directories(data.path() / "blocked");
  EXPECT_FALSE(writeFileAtomic(data.path() / "blocked", "x"));
  EXPECT_FALSE(log.text().empty());
}

TEST(FileIO, ALinkPlantedBesideTheTargetIsNeverWrittenThrough) {
  TempDataFolder data;
  const auto victim = data.path() / "victim";
  ASSERT_TRUE(writeFileAtomic(victim, "precious"));
  Prefs::reload();
  for (const auto& target : {data.path() / "file.txt", Prefs::file()}) {
    SCOPED_TRACE(target.string());
    // The link stands at the plain temporary name. Opening that name for writing would follow it
    // and overwrite victim.
    std::filesystem::create_symlink(victim, target.string() + ".tmp");
    if (target == Prefs::file()) Prefs::setInt("loadstage", 1);
    else ASSERT_TRUE(writeFileAtomic(target, "new"));
    EXPECT_EQ(*readFile(victim), "precious");
    // Renaming the link itself into place would leave the target a link to victim.
    EXPECT_FALSE(std::filesystem::is_symlink(target));
  }
  EXPECT_EQ(*readFile(data.path() / "file.txt"), "new");
  Prefs::reload();
  EXPECT_EQ(Prefs::getInt("loadstage"), 1);
  Prefs::reload();
}

// The names in a folder, to see that a write left nothing of its own behind.
std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The disk fills up after `bytes` more bytes of any file this process writes, for as
// long as it lives.
class DiskFullAfter {
public:
  // RLIMIT_FSIZE bounds the size a file may reach, for the whole process, so an object of this
  // type belongs in a narrow scope.
  explicit DiskFullAfter(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    signal_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
    rlimit limit = saved_;
    // Only the soft limit is lowered; a lowered hard limit could not be raised again without
    // privilege.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~DiskFullAfter() {
    // The limit goes back before the signal handler, so no write in between can meet the low limit
    // with the earlier handler in force.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, signal_);
  }
  DiskFullAfter(const DiskFullAfter&) = delete;
  DiskFullAfter& operator=(const DiskFullAfter&) = delete;

private:
  rlimit saved_{};
  void (*signal_)(int) = nullptr;
};

TEST(FileIO, AWriteThatCannotFinishLeavesTheOldFileWholeAndNoTemporaryFile) {
  TempDataFolder data;
  const auto file = data.path() / "save.bin";
  ASSERT_TRUE(writeFileAtomic(file, "first save"));
  const auto before = namesIn(data.path());

  // A reader that opened the old file before the write still reads the old file: the
  // new one is put in its place, not written into it.
  {
    std::ifstream held(file, std::ios::binary);
    ASSERT_TRUE(writeFileAtomic(file, "second save"));
    // Writing into the old file would make this read give the second save's text.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(held), {}), "first save");
    EXPECT_EQ(*readFile(file), "second save");
  }

  LogCapture log;
  {
    // Out of room partway through the new contents.
    DiskFullAfter full(4096);
    // 64 KiB against a limit of 4096 bytes: the write fails partway. The block then ends the limit
    // before the checks below read anything.
    EXPECT_FALSE(writeFileAtomic(file, std::string(64 * 1024, 'x')));
  }
  const auto kept = readFile(file);
  EXPECT_TRUE(kept == "second save") << "the second save stays; found " << (kept ? kept->size() : 0) << " bytes";
  EXPECT_EQ(namesIn(data.path()), before) << "no temporary file is left";
  EXPECT_TRUE(log.contains("cannot write"));

  // Written whole, but the rename cannot put it over the target (a folder stands there).
  std::filesystem::create_directories(data.path() / "blocked");
  // Taken again because the blocked folder is now among the names.
  const auto blocked = namesIn(data.path());
  EXPECT_FALSE(writeFileAtomic(data.path() / "blocked", "x"));
  EXPECT_EQ(namesIn(data.path()), blocked) << "no temporary file is left";
  EXPECT_TRUE(log.contains("cannot replace"));
}

TEST(Random, RangesKeepTheirBoundsAndSeedsRepeat) {
  Random random(42);
  std::set<int> seen;
  // With four possible values, 2000 draws are practically certain to meet each one, and the fixed
  // seed makes every run the same.
  for (int i = 0; i < 2000; ++i) {
    int v = random.range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7) << "the upper bound is excluded";
    seen.insert(v);
    float f = random.range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
  // An empty or reversed range gives back its first argument.
  EXPECT_EQ(random.range(5, 5), 5);
  EXPECT_EQ(random.range(5, 2), 5);
  Random a(9), b(9), c(10);
  std::vector<std::uint32_t> ra, rb, rc;
  for (int i = 0; i < 8; ++i) {
    ra.push_back(a.nextU32());
    rb.push_back(b.nextU32());
    rc.push_back(c.nextU32());
  }
  EXPECT_EQ(ra, rb);
  EXPECT_NE(ra, rc);
}

TEST(InputScript, ReadsEveryKindOfEventAndReportsBadEntries) {
  InputScript script;
  std::vector<std::string> errors;
  ASSERT_TRUE(script.parse(R"({"frames": [
      {"frame": 2, "press": ["Jump"], "axis": {"Move": [1, 0], "Zoom": 0.5}},
      {"frame": 3, "release": ["Jump"], "fingers": [{"id": 1, "phase": "down", "position": [10, 20]}],
       "connect": ["Gamepad"]}]})",
                           "script.json", errors));
  ASSERT_EQ(script.at(2).size(), 3u);
  EXPECT_EQ(script.at(2)[0].kind, ScriptedInput::Kind::Press);
  EXPECT_EQ(script.at(2)[0].name, "Jump");
  // Index 2, although only the release stands before the fingers in the text: events are not kept
  // in the order of the JSON keys.
  EXPECT_EQ(script.at(3)[2].kind, ScriptedInput::Kind::FingerDown);
  EXPECT_EQ(script.at(3)[2].value, (Vec2{10, 20}));
  EXPECT_EQ(script.at(3)[2].finger, 1);
  EXPECT_TRUE(script.at(4).empty());

  EXPECT_FALSE(script.parse(R"({"frames": [{"frame": 0}, {"frame": 1, "fingers": [{"phase": "wiggle"}]}]})",
                            "bad.json", errors));
  // Frame 0 is refused, so frames count from 1, and parsing goes on past it to collect the second
  // entry's error as well.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("bad.json: frames[0].frame"), std::string::npos);
  EXPECT_NE(errors[1].find("phase must be down, move or up"), std::string::npos);
}

} // namespace
} // namespace duskrun::test
