/*
 * Checks how a text ends up with a font file: its own font wins, otherwise the table supplies a
 * readable or pixel font for the text's language or, when it has none, for the current one.
 * UIFonts keeps the table and the current language as shared static state, so the fixture resets
 * both before a test. The last test swaps the content root for a temporary folder holding a faulty
 * table, then puts root and table back.
 */
#include "UIFixture.h"

#include "engine/core/Log.h"
#include "engine/ui/UIFonts.h"
#include "engine/ui/UIText.h"

#include <SDL_ttf.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace duskrun {
namespace {

class Fonts : public ::testing::Test {
protected:
  // The root member is constructed before SetUp runs, so it is already in place when the table is
  // loaded here.
  void SetUp() override {
    UIFonts::reload();
    UIFonts::setLanguage(0);
  }
  // Several tests leave the language at 1 or 4; without this reset that choice would outlive them
  // in the process.
  void TearDown() override { UIFonts::setLanguage(0); }
  testing::TestContentRoot root;
};

TEST_F(Fonts, EachLanguageHasAFontThatExists) {
  ASSERT_EQ(UIFonts::fonts().size(), 2u);
  for (int language : {0, 1}) {
    const auto file = Content::instance().root() / UIFonts::fontFor(language);
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  }
  EXPECT_NE(UIFonts::fontFor(0), UIFonts::fontFor(1));
}

TEST_F(Fonts, SecondLanguageFontHasItsGlyphs) {
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  struct Case {
    int language;
    Uint32 glyph;
    bool has;
  };
  // 0x1780 is the first consonant of the second language's script.
  const Case cases[] = {{0, 'A', true}, {1, 0x1780, true}, {0, 0x1780, false}};
  for (const Case& c : cases) {
    const std::string file = (Content::instance().root() / UIFonts::fontFor(c.language)).string();
    TTF_Font* font = TTF_OpenFont(file.c_str(), 16);
    ASSERT_TRUE(font) << file << ": " << TTF_GetError();
    // The call returns a glyph index, or 0 when the font lacks the character. The third case must
    // give 0: language 0's font cannot stand in for language 1's.
    EXPECT_EQ(TTF_GlyphIsProvided32(font, c.glyph) != 0, c.has) << file << " glyph " << c.glyph;
    TTF_CloseFont(font);
  }
  TTF_Quit();
}

TEST_F(Fonts, TextsWithoutAFontFollowTheLanguage) {
  UIText plain, fixed, second;
  fixed.font = "fonts/Pixel.ttf";
  second.language = 1;
  EXPECT_EQ(second.effectiveFont(), UIFonts::fontFor(1));
  EXPECT_EQ(plain.effectiveFont(), UIFonts::fontFor(0));
  // The same plain object now answers differently, because its font is worked out on request from
  // the current language.
  UIFonts::setLanguage(1);
  EXPECT_EQ(plain.effectiveFont(), UIFonts::fontFor(1));
  EXPECT_EQ(fixed.effectiveFont(), "fonts/Pixel.ttf");
  // A language without a font of its own falls back to the first, and says so.
  LogCapture log;
  UIFonts::setLanguage(4);
  EXPECT_EQ(plain.effectiveFont(), UIFonts::fontFor(0));
  EXPECT_TRUE(log.contains("no font for language 4"));
}

// Numbers, captions and labels ask for the pixel font; a language without one (the
// second, whose script the pixel font does not draw) keeps its readable font.
TEST_F(Fonts, PixelTextsTakeTheLanguagesPixelFont) {
  UIText label, fixed;
  label.pixelFont = true;
  fixed.pixelFont = true;
  fixed.font = "fonts/Other.ttf";
  ASSERT_FALSE(UIFonts::pixelFontFor(0).empty());
  EXPECT_NE(UIFonts::pixelFontFor(0), UIFonts::fontFor(0));
  EXPECT_TRUE(std::filesystem::is_regular_file(Content::instance().root() / UIFonts::pixelFontFor(0)));
  EXPECT_EQ(label.effectiveFont(), UIFonts::pixelFontFor(0));
  EXPECT_EQ(fixed.effectiveFont(), "fonts/Other.ttf") << "a text's own font still wins";
  UIFonts::setLanguage(1);
  EXPECT_EQ(label.effectiveFont(), UIFonts::fontFor(1));
  label.language = 0;
  EXPECT_EQ(label.effectiveFont(), UIFonts::pixelFontFor(0));
}

TEST_F(Fonts, BrokenTableIsReported) {
  const auto dir = std::filesystem::temp_directory_path() / "duskrun-ui-fonts";
  std::filesystem::create_directories(dir / "UI");
  {
    std::FILE* out = std::fopen((dir / "UI/Fonts.json").string().c_str(), "w");
    std::fputs(R"({"type": "FontTable", "fonts": ["gone.ttf", 5], "pixelFonts": ["", "lost.json"]})", out);
    std::fclose(out);
  }
  Content::instance().setRoot(dir);
  Content::instance().clearErrors();
  // The capture has to exist before the reload, since the messages checked below are logged while
  // the table is read.
  LogCapture log;
  UIFonts::reload();
  EXPECT_EQ(UIFonts::fonts().size(), 2u); // slots kept, so indices still mean languages
  EXPECT_TRUE(log.contains("gone.ttf is missing"));
  EXPECT_TRUE(log.contains("expected a font file path"));
  EXPECT_TRUE(log.contains("lost.json is missing"));
  // Slot 0 of pixelFonts is empty, so the answer comes from slot 0 of fonts, even though that file
  // was reported missing.
  EXPECT_EQ(UIFonts::pixelFontFor(0), "gone.ttf") << "no pixel font: the language's own";
  // The order matters: the root goes back first so that the reload reads the regular table, and
  // only then is the temporary folder deleted.
  Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
  UIFonts::reload();
  std::filesystem::remove_all(dir);
}

} // namespace
} // namespace duskrun
