// The art tool's figures on fixtures whose answers are known, and the shipped art held
// to the look: the heroes lighter than every background layer, far layers lighter and
// flatter than near ones, and no hero drawn in the background's own colours.
#include "SpritegenFixtures.h"
#include "tools/spritegen/ArtFigures.h"
#include "tools/spritegen/SpriteGenerator.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace duskrun::spritegen {
namespace {

using ::testing::HasSubstr;

TEST(ArtFigures, LightnessIsCieLStar) {
  struct Case {
    std::array<std::uint8_t, 4> rgba;
    double lightness;
  };
  const Case cases[] = {{{0, 0, 0, 255}, 0.0},       {{255, 255, 255, 255}, 100.0}, {{119, 119, 119, 255}, 50.0},
                        {{255, 0, 0, 255}, 53.24},   {{0, 0, 255, 255}, 32.30},     {{0x16, 0x13, 0x29, 255}, 6.9}};
  for (const Case& c : cases)
    EXPECT_NEAR(lightnessOf(c.rgba), c.lightness, 0.3) << int(c.rgba[0]) << "," << int(c.rgba[1]) << "," << int(c.rgba[2]);
}

// A 'b' square with an outline on three sides: the fourth side is bare.
TEST(ArtFigures, ColoursOutlineLightnessAndContrastOfAFixture) {
  const Palette palette = test::smallPalette();
  const auto frames = test::composeOk("sheet s\nframe f 5 4\n  fill 0 0 4 4 K\n  fill 1 1 3 2 b\nend\n", palette);
  ASSERT_EQ(frames.size(), 1u);
  const ArtFigures f = measureArt(frames[0].image, palette);
  EXPECT_EQ(f.pixels, 16);
  EXPECT_EQ(f.coloursUsed(), 2);
  EXPECT_EQ(f.letters(palette), "K63 b38");
  // The edge: 12 pixels round the 4x4 block, 3 of them 'b' where it reaches the right side.
  EXPECT_NEAR(f.outlineCoverage, 10.0 / 12.0, 1e-9);
  const double k = lightnessOf(palette.colours()[1].rgba), b = lightnessOf(palette.colours()[3].rgba);
  EXPECT_NEAR(f.lightness, (10 * k + 6 * b) / 16, 1e-9);
  EXPECT_NEAR(f.contrast, std::sqrt(10.0 / 16 * 6.0 / 16) * (b - k), 1e-9);
  EXPECT_EQ(measureArt(IndexedImage(3, 3), palette).pixels, 0) << "an empty frame measures nothing";
}

TEST(ArtFigures, TheReportListsEverySheetAndTheFramesOfFewFrameSheets) {
  const Palette palette = test::smallPalette();
  Diagnostics errors;
  auto doc = parseArt("sheet layers\nframe far 4 2\n  fill 0 0 4 2 a\nend\nframe near 4 2\n  fill 0 0 4 2 b\nend\n",
                      "l.txt", palette, errors);
  ASSERT_TRUE(doc) << test::allText(errors);
  const Generation g = generateFromDocuments(palette, {*doc});
  ASSERT_TRUE(g.ok()) << test::allText(g.errors);
  ASSERT_EQ(g.reports.size(), 1u);
  ASSERT_NE(g.reports[0].frame("layers/near"), nullptr);
  EXPECT_GT(g.reports[0].frame("layers/near")->lightness, g.reports[0].frame("layers/far")->lightness);
  const std::string text = reportText(g);
  EXPECT_THAT(text, HasSubstr("layers "));
  EXPECT_THAT(text, HasSubstr("  layers/far "));
  EXPECT_THAT(text, HasSubstr("b100"));
}

// The shipped art, as the tool makes it from content/art.
class ShippedArt : public ::testing::Test {
protected:
  static void SetUpTestSuite() { generation_ = new Generation(generateSprites(std::string(DUSKRUN_TEST_CONTENT) + "/art")); }
  static void TearDownTestSuite() { delete generation_; }
  static const SheetReport& sheet(const std::string& name) {
    for (const auto& r : generation_->reports)
      if (r.name == name) return r;
    ADD_FAILURE() << "no sheet " << name;
    static SheetReport none;
    return none;
  }
  static Generation* generation_;
};
Generation* ShippedArt::generation_ = nullptr;

// How far, in L*, a hero's average stands over the lightest background layer.
constexpr double kHeroOverBackground = 4.0;

TEST_F(ShippedArt, TheHeroesAreLighterThanEveryBackgroundLayer) {
  ASSERT_TRUE(generation_->ok()) << test::allText(generation_->errors);
  const SheetReport& background = sheet("background");
  ASSERT_GE(background.frames.size(), 3u);
  for (const char* hero : {"hero0", "hero1"}) {
    const ArtFigures& h = sheet(hero).sheet;
    for (const auto& [layer, figures] : background.frames)
      EXPECT_GE(h.lightness, figures.lightness + kHeroOverBackground)
          << hero << " (L* " << h.lightness << ") against " << layer << " (L* " << figures.lightness << ")";
  }
}

// Seen through more dusk air, a layer further back is lighter and flatter. The sky
// is the backdrop, a gradient by design; the layers standing in front of it keep the rule.
TEST_F(ShippedArt, FarLayersAreLighterAndFlatterThanNearOnes) {
  const auto& layers = sheet("background").frames;
  ASSERT_GE(layers.size(), 3u);
  EXPECT_EQ(layers.front().first, "background/sky") << "the sheet lists its layers far to near, the sky first";
  for (size_t i = 2; i < layers.size(); ++i) {
    const auto& [farName, far] = layers[i - 1];
    const auto& [nearName, near] = layers[i];
    EXPECT_GT(far.lightness, near.lightness) << farName << " against " << nearName;
    EXPECT_LT(far.contrast, near.contrast) << farName << " against " << nearName;
  }
}

// A hero painted in the background's colours melts into it.
TEST_F(ShippedArt, NoHeroIsDrawnInTheBackgroundsMainColours) {
  const Palette& palette = *generation_->palette;
  for (const auto& [layer, figures] : sheet("background").frames) {
    for (std::size_t i = 1; i < palette.colours().size(); ++i) {
      const auto index = static_cast<std::uint8_t>(i);
      if (figures.share(index) < 0.10) continue;
      for (const char* hero : {"hero0", "hero1"})
        EXPECT_LE(sheet(hero).sheet.share(index), 0.03)
            << hero << " is drawn " << 100 * sheet(hero).sheet.share(index) << " % in '"
            << palette.colours()[i].name << "', which is " << 100 * figures.share(index) << " % of " << layer;
    }
  }
}

TEST_F(ShippedArt, EveryCharacterSheetIsFullyOutlined) {
  for (const char* name : {"hero0", "hero1", "props"})
    EXPECT_DOUBLE_EQ(sheet(name).sheet.outlineCoverage, 1.0) << name;
}

} // namespace
} // namespace duskrun::spritegen
