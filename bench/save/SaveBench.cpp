// Load plus save of a save document of about 10 KB, the size a late-game save
// reaches; the goal is under 2 ms for the pair.
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "save/Encryption.h"
#include "save/SaveDocument.h"
#include "save/SaveLoadHandler.h"
#include "save/SaveManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace duskrun;

// Fixed values throughout, so every benchmark here works on the same document and runs can be
// compared.
Data tenKilobyteTree() {
  Data d;
  d.User = mUser{};
  d.User->totalcoin = 123456.75;
  d.User->highscore = 98765.4321;
  d.Setting = mSetting{0.4f, 0.6f, 1, 0};
  for (std::uint8_t id = 0; id < 2; ++id) {
    mCharacter hero;
    hero.charid = id;
    hero.charname = id ? "Rin" : "Aro";
    hero.mod = ModData{{10.5f, 12.25f, 15.f, 20.1f}, {1.1f, 2.2f, 3.3f, 4.4f}, {5.f, 6.f, 7.f, 8.f}, {0.5f, 0.75f, 1.f, 1.25f}};
    d.Characters.push_back(hero);
  }
  d.StageUnlock = {0, 1, 2, 3, 4};
  mPlay play;
  play.stageid = 3;
  play.posx = 1234.567f;
  play.posy = -89.012f;
  play.hp = 345.6f;
  play.mana = 78.9f;
  play.date = "03/02/2031 09:05";
  play.totalplaytime = "01:23:45";
  play.camera = mCamera{1234.567f, -89.012f, 5.4f, 0.125f, true, 1300.f, -80.f, 0.f, 5000.f, -200.f, 300.f, 0.5f, 1.5f};
  for (int i = 0; i < 8; ++i) play.parallaxbg.push_back({i * 10.123f, i * -3.21f, static_cast<float>(i)});
  // The bulk of the document: 63 zones with 3 entries of 6 flags each, 1,134 flags in all.
  for (std::uint8_t zone = 0; zone < 63; ++zone) {
    EnemyRespawnData data;
    data.id = zone;
    for (std::uint8_t tmp = 0; tmp < 3; ++tmp) data.tmp.push_back({tmp, {1, 0, 1, 1, 0, 0}});
    play.ERespawn.push_back(data);
  }
  play.ECombat.assign(12, 1);
  for (std::uint8_t i = 0; i < 40; ++i) play.ItemPicked.push_back(i);
  play.ItemBoxUnlock = {1, 3, 5, 7, 9, 11};
  play.TreasureUnlock = {0, 2, 4};
  play.AdsWatched = {1, 2};
  // Each field follows the index: i = 3 gives {103, 3, 4}.
  for (int i = 0; i < 16; ++i) play.itemSlot.push_back({100 + i, i, 1 + i});
  play.shotcutSlot = {{100, 0, 1}, {101, 1, 2}};
  play.Result.coin = 345.5;
  play.Result.kill = 120;
  play.PuzzleUnlock = {0, 1};
  d.Play = play;
  return d;
}

// Points DataFolder at a fresh temporary folder for as long as it lives, so the benchmark's saves
// stay apart from a player's own.
class TempFolder {
public:
  TempFolder() {
    // mkdtemp writes the unique name over the six X's in place, so the pattern must be a writable
    // string.
    std::string pattern = (std::filesystem::temp_directory_path() / "duskrun-save-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
    DataFolder::set(path_);
  }
  ~TempFolder() {
    // DataFolder lets go of the path before the folder is deleted. The error code overload keeps a
    // failed removal from throwing out of the destructor.
    DataFolder::set({});
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

private:
  std::filesystem::path path_;
};

// One save operation as the game runs it: read and decipher the file, change the
// tree, encipher and replace the file (with its backup).
void BM_LoadAndSave(benchmark::State& state) {
  // Declared before the manager, so the folder is in place first and removed last.
  TempFolder folder;
  SaveManager manager;
  manager.P_Data = tenKilobyteTree();
  // Puts a file on disk for the first LoadGame to read.
  manager.SaveGame();
  // The size of the plain JSON, before enciphering, to check against the 10 KB aim.
  state.counters["json_bytes"] = static_cast<double>(SaveDocument::toJson(manager.P_Data).size());
  double score = 0;
  for (auto _ : state) {
    manager.LoadGame();
    // A new score each round, so no save repeats the text of the one before. User is optional and
    // must be present after the load.
    manager.P_Data.User->highscore = ++score;
    manager.SaveGame();
  }
}
BENCHMARK(BM_LoadAndSave)->Unit(benchmark::kMicrosecond);

// The same without the disk: where the time goes when the disk is quick.
void BM_DecodeAndEncode(benchmark::State& state) {
  // Prepared once, outside the timing; value() throws if the encoding failed, which ends the run
  // before anything is measured.
  const auto text = SaveManager::encodeFileText(tenKilobyteTree(), SaveManager::hashkey).value();
  for (auto _ : state) {
    auto data = SaveManager::decodeFileText(text, SaveManager::hashkey);
    benchmark::DoNotOptimize(data);
    // Encodes the tree just decoded, so each round is a full pair under one key.
    auto again = SaveManager::encodeFileText(*data, SaveManager::hashkey);
    benchmark::DoNotOptimize(again);
  }
}
BENCHMARK(BM_DecodeAndEncode)->Unit(benchmark::kMicrosecond);

// The pieces of the above, one by one.
void BM_ReadDocument(benchmark::State& state) {
  // The text is made before the loop, so only parsing is timed.
  const std::string json = SaveDocument::toJson(tenKilobyteTree());
  for (auto _ : state) {
    auto data = SaveDocument::fromJson(json);
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMicrosecond);

void BM_WriteDocument(benchmark::State& state) {
  // The tree is built once, so only the writing of JSON is timed.
  const Data data = tenKilobyteTree();
  for (auto _ : state) {
    auto json = SaveDocument::toJson(data);
    benchmark::DoNotOptimize(json);
  }
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMicrosecond);

void BM_Encipher(benchmark::State& state) {
  // Starts from finished JSON, which leaves the cipher's cost alone in the loop.
  const std::string json = SaveDocument::toJson(tenKilobyteTree());
  for (auto _ : state) {
    auto text = Encryption::Encrypt(json, SaveManager::hashkey);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_Encipher)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
