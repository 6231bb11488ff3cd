#include "SpritegenFixtures.h"
#include "tools/spritegen/SpriteGenerator.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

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
  const std::vector<std::pair<std::string, std::size_t>> clipsAtLeast{{"idle", 4}, {"run", 6}, {"jump", 2}, {"fall", 2}};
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
                           "ground/fill", "ground/inner_left", "ground/inner_right", "platform/mid"}) {
    const auto& frame = sheets["tiles.json"]["frames"]["tiles/" + std::string(tile)];
    ASSERT_TRUE(frame.is_object()) << tile;
    EXPECT_EQ(frame["w"], 16);
    EXPECT_EQ(frame["h"], 16);
  }
  for (const char* layer : {"sky", "mountains", "hills"})
    EXPECT_TRUE(sheets["background.json"]["frames"].contains("background/" + std::string(layer))) << layer;
}

} // namespace
} // namespace duskrun::spritegen
