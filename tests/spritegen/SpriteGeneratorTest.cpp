#include "SpritegenFixtures.h"
#include "tools/spritegen/SpriteGenerator.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

namespace duskrun::spritegen {
namespace {

using ::testing::HasSubstr;

class ArtFolder : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("spritegen-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  std::filesystem::path dir_;
};

TEST_F(ArtFolder, OneFaultyFileMeansNothingIsProduced) {
  write("palette.json", test::kSmallPalette);
  write("a.txt", "sheet a\ntile t\nab\nend\n");
  write("b.txt", "sheet b\ntile t\naQ\nend\n");
  Generation generation = generateSprites(dir_);
  EXPECT_TRUE(generation.files.empty());
  ASSERT_EQ(generation.errors.size(), 1u);
  EXPECT_THAT(generation.errors[0].text(), HasSubstr("b.txt:3: column 2: letter 'Q' is not in the palette"));
}

TEST_F(ArtFolder, MissingPaletteIsReported) {
  write("a.txt", "sheet a\ntile t\nab\nend\n");
  Generation generation = generateSprites(dir_);
  EXPECT_TRUE(generation.files.empty());
  ASSERT_EQ(generation.errors.size(), 1u);
  EXPECT_THAT(generation.errors[0].text(), HasSubstr("palette.json: cannot be read"));
}

TEST_F(ArtFolder, TwoFilesMakingTheSameSheetAreRejected) {
  write("palette.json", test::kSmallPalette);
  write("a.txt", "sheet same\ntile t\nab\nend\n");
  write("b.txt", "sheet same\ntile u\nab\nend\n");
  Generation generation = generateSprites(dir_);
  EXPECT_THAT(test::allText(generation.errors), HasSubstr("b.txt: another art file already makes 'same'"));
}

TEST_F(ArtFolder, SheetsTooLargeForATextureAreRejected) {
  write("palette.json", test::kSmallPalette);
  write("big.txt", "sheet big\ncolumns 2\nframe a 3000 8\n  fill 0 0 1 1 a\nend\nframe b 3000 8\n  fill 0 0 1 1 a\nend\n");
  Generation generation = generateSprites(dir_);
  EXPECT_THAT(test::allText(generation.errors), HasSubstr("would be 6003x10 pixels; at most 4096"));
  EXPECT_TRUE(generation.files.empty());
}

TEST_F(ArtFolder, OutputIsTheSameOnEveryRun) {
  write("palette.json", test::kSmallPalette);
  write("a.txt", "sheet a\nsize 4 4\npart p\nab\nba\nend\nframe f\n  place p 1 1\nend\nclip c 4 loop f\n");
  Generation first = generateSprites(dir_);
  Generation second = generateSprites(dir_);
  ASSERT_TRUE(first.ok()) << test::allText(first.errors);
  ASSERT_EQ(first.files.size(), 2u);
  for (std::size_t i = 0; i < first.files.size(); ++i) {
    EXPECT_EQ(first.files[i].name, second.files[i].name);
    EXPECT_EQ(first.files[i].bytes, second.files[i].bytes);
  }
}

// The renderer and the hero code look these names up; losing one breaks the game.
TEST(CommittedArt, HasEveryFrameAndClipTheGameNeeds) {
  Generation generation = generateSprites(std::filesystem::path(DUSKRUN_TEST_CONTENT) / "art");
  ASSERT_TRUE(generation.ok()) << test::allText(generation.errors);
  std::map<std::string, nlohmann::json> sheets;
  for (const auto& f : generation.files) {
    if (f.name.ends_with(".json")) sheets[f.name] = nlohmann::json::parse(f.bytes);
  }
  const std::vector<std::pair<std::string, std::size_t>> clipsAtLeast{
      {"idle", 4},    {"run", 8},      {"jump", 4},     {"fall", 2},     {"land", 2},      {"wallslide", 2},
      {"dash", 2},    {"hook", 2},     {"atk1", 3},     {"atk2", 3},     {"atk3", 3},      {"atk4", 3},
      {"airatk1", 3}, {"airatk2", 3},  {"airatk3", 3},  {"skill1", 3},   {"skill2", 3},    {"skill3", 3},
      {"airskill", 2}, {"dashatk", 2}, {"shield", 2},   {"hurt", 4},     {"dead", 4}};
  for (const std::string hero : {"hero0", "hero1"}) {
    ASSERT_TRUE(sheets.count(hero + ".json")) << hero;
    const auto& sheet = sheets[hero + ".json"];
    EXPECT_EQ(sheet["pixelsPerUnit"], 16);
    for (const auto& [clip, count] : clipsAtLeast) {
      const auto& c = sheet["clips"][hero + "/" + clip];
      ASSERT_TRUE(c.is_object()) << hero << "/" << clip;
      EXPECT_GE(c["frames"].size(), count) << hero << "/" << clip;
    }
    // Every frame of a hero shares one pivot, or the hero would jitter between frames.
    const auto pivot = sheet["frames"].begin().value()["pivot"];
    for (const auto& [name, frame] : sheet["frames"].items()) EXPECT_EQ(frame["pivot"], pivot) << name;
  }
  for (const char* tile : {"ground/top", "ground/top_left", "ground/top_right", "ground/left", "ground/right",
                           "ground/fill", "ground/inner_left", "ground/inner_right", "platform/mid", "wall/fill",
                           "wall/top", "wall/left", "wall/right"}) {
    const auto& frame = sheets["tiles.json"]["frames"]["tiles/" + std::string(tile)];
    ASSERT_TRUE(frame.is_object()) << tile;
    EXPECT_EQ(frame["w"], 16);
    EXPECT_EQ(frame["h"], 16);
  }
  const auto& fx = sheets["fx.json"]["clips"];
  for (const auto& [clip, count] : std::vector<std::pair<std::string, std::size_t>>{
           {"hitspark", 4}, {"slash0", 3}, {"slash1", 3}, {"skill1", 4}, {"skill2", 4}, {"skill3", 4},
           {"shield", 4}, {"dust", 4}}) {
    ASSERT_TRUE(fx.contains("fx/" + clip)) << clip;
    EXPECT_GE(fx["fx/" + clip]["frames"].size(), count) << clip;
  }
  // The shield ring stays up as long as the shield does; everything else plays once.
  EXPECT_TRUE(fx["fx/shield"]["loop"]);
  EXPECT_FALSE(fx["fx/hitspark"]["loop"]);
  for (const char* layer : {"sky", "mountains", "hills"})
    EXPECT_TRUE(sheets["background.json"]["frames"].contains("background/" + std::string(layer))) << layer;

  // The HUD places these by their pivot: centred, except the prompt, which stands
  // on its bottom centre above the thing it offers.
  const auto& ui = sheets["ui.json"]["frames"];
  for (const char* name : {"bar/frame", "bar/hp", "bar/mana", "portrait/0", "portrait/1", "joystick/ring",
                           "joystick/knob", "button/bg", "icon/jump", "icon/dash", "icon/attack", "icon/skill1",
                           "icon/skill2", "icon/skill3", "icon/interact", "prompt/0", "prompt/1"}) {
    const auto& frame = ui["ui/" + std::string(name)];
    ASSERT_TRUE(frame.is_object()) << name;
    const int w = frame["w"], h = frame["h"];
    const bool prompt = std::string(name).starts_with("prompt/");
    EXPECT_EQ(frame["pivot"], nlohmann::json::array({w / 2, prompt ? 0 : h / 2})) << name;
  }
  // The fill is cut by its amount and laid over the frame's slot, so both bars match
  // and the frame is larger all round.
  EXPECT_EQ(ui["ui/bar/hp"]["w"], ui["ui/bar/mana"]["w"]);
  EXPECT_EQ(ui["ui/bar/hp"]["h"], ui["ui/bar/mana"]["h"]);
  EXPECT_GT(ui["ui/bar/frame"]["w"].get<int>(), ui["ui/bar/hp"]["w"].get<int>());
  EXPECT_GT(ui["ui/bar/frame"]["h"].get<int>(), ui["ui/bar/hp"]["h"].get<int>());
}

// Stages are drawn in the map editor with tiles.png as a tileset of margin 1, spacing
// 1 and 8 columns, so a tile's id is its place in that grid: every tile must sit on
// it, and no two tiles may share a cell.
TEST(CommittedArt, TilesSitOnTheMapEditorGrid) {
  Generation generation = generateSprites(std::filesystem::path(DUSKRUN_TEST_CONTENT) / "art");
  ASSERT_TRUE(generation.ok()) << test::allText(generation.errors);
  nlohmann::json tiles;
  std::string png;
  for (const auto& f : generation.files) {
    if (f.name == "tiles.json") tiles = nlohmann::json::parse(f.bytes);
    if (f.name == "tiles.png") png = f.bytes;
  }
  ASSERT_TRUE(tiles.contains("frames"));
  // The editor works the column count out of the image width, so the image must be
  // exactly 8 cells wide and a whole number of cells high.
  ASSERT_GE(png.size(), 24u);
  const auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 1 + 8 * 17);
  EXPECT_EQ((be32(20) - 1) % 17, 0);
  std::set<int> cells;
  for (const auto& [name, frame] : tiles["frames"].items()) {
    const int x = frame["x"], y = frame["y"];
    EXPECT_EQ(frame["w"], 16) << name;
    EXPECT_EQ(frame["h"], 16) << name;
    EXPECT_EQ((x - 1) % 17, 0) << name;
    EXPECT_EQ((y - 1) % 17, 0) << name;
    const int column = (x - 1) / 17, row = (y - 1) / 17;
    EXPECT_LT(column, 8) << name;
    EXPECT_TRUE(cells.insert(row * 8 + column).second) << name << " shares a cell";
  }
  // Ids already used by stages stay where they were.
  EXPECT_EQ(tiles["frames"]["tiles/ground/fill"]["x"], 1);
  EXPECT_EQ(tiles["frames"]["tiles/ground/fill"]["y"], 1);
  EXPECT_EQ(tiles["frames"]["tiles/platform/right"]["x"], 120);
  EXPECT_EQ(tiles["frames"]["tiles/platform/right"]["y"], 18);
}

} // namespace
} // namespace duskrun::spritegen
