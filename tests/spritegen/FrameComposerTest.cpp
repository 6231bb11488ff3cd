/*
 * Composes small sheets into indexed images and compares their rows, written in palette letters
 * with '.' for transparent, with pictures worked out by hand. The drawing cases go through
 * composeOk, while the fault table calls parseArt and composeFrames separately because its texts
 * must parse and fail only when composed. The preview tests go a stage further, to
 * generateFromDocuments, where one document draws frames that another defines.
 */
#include "SpritegenFixtures.h"
#include "tools/spritegen/SpriteGenerator.h"

#include <gmock/gmock.h>

namespace duskrun::spritegen {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(FrameComposer, LaterPartsGoOnTopAndTransparencyLetsThrough) {
  Palette palette = test::smallPalette();
  auto frames = test::composeOk(R"(sheet s
size 4 3
part back
aaaa
aaaa
end
part dot
.b
b.
end
frame f
  place back 0 0
  place dot 1 0
end
)",
                                palette);
  ASSERT_EQ(frames.size(), 1u);
  // A composed frame carries its sheet's name in front, which is how previews refer to it.
  EXPECT_EQ(frames[0].name, "s/f");
  // The dot sits one column in: its row ".b" leaves column 1 as it was and sets column 2, giving
  // "aaba", and "b." sets column 1, giving "abaa". The third row is covered by no part and stays
  // transparent.
  EXPECT_THAT(test::rowsOf(frames[0].image, palette), ElementsAre("aaba", "abaa", "...."));
}

TEST(FrameComposer, FlipMirrorsAndShadeDarkens) {
  Palette palette = test::smallPalette();
  auto frames = test::composeOk(R"(sheet s
size 3 1
part p
ab.
end
frame plain
  place p 0 0
end
frame flipped
  place p 0 0 flip
end
frame shaded
  place p 0 0 shade
end
)",
                                palette);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_THAT(test::rowsOf(frames[0].image, palette), ElementsAre("ab."));
  // The whole width of the part is mirrored, transparent column included, so the gap moves to the
  // left.
  EXPECT_THAT(test::rowsOf(frames[1].image, palette), ElementsAre(".ba"));
  // Shading turns 'b' into 'a'. 'a' is its own shade and stays, and the transparent pixel is not
  // filled.
  EXPECT_THAT(test::rowsOf(frames[2].image, palette), ElementsAre("aa."));
}

TEST(FrameComposer, OutlineFollowsEdgesNotCorners) {
  Palette palette = test::smallPalette();
  auto frames = test::composeOk("sheet s\noutline on\nsize 5 5\npart p\nb\nend\nframe f\n  place p 2 2\nend\n", palette);
  ASSERT_EQ(frames.size(), 1u);
  // Only the four side neighbours of the pixel become 'K'; the diagonal ones stay empty.
  EXPECT_THAT(test::rowsOf(frames[0].image, palette), ElementsAre(".....", "..K..", ".KbK.", "..K..", "....."));
}

TEST(FrameComposer, OutlinedPartIsRingedOverWhatLiesBelow) {
  Palette palette = test::smallPalette();
  auto frames = test::composeOk(R"(sheet s
size 3 3
part back
aaa
aaa
aaa
end
part p
b
end
frame f
  place back 0 0
  place p 1 1 outlined
end
)",
                                palette);
  ASSERT_EQ(frames.size(), 1u);
  // The sheet has no outline switched on, so the ring comes from 'outlined' on the placement
  // alone. It replaces the back part's pixels at the four sides and leaves its corners.
  EXPECT_THAT(test::rowsOf(frames[0].image, palette), ElementsAre("aKa", "KbK", "aKa"));
}

TEST(FrameComposer, PivotDefaultsToTheSheetAndFrameOverrides) {
  Palette palette = test::smallPalette();
  auto frames = test::composeOk("sheet s\nsize 4 4\npivot 2 0\npart p\na\nend\nframe a\n place p 0 0\nend\n"
                                "frame b\n place p 0 0\n pivot 1 3\nend\n",
                                palette);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].pivot, (std::pair{2, 0}));
  EXPECT_EQ(frames[1].pivot, (std::pair{1, 3}));
}

TEST(FrameComposer, BackgroundStepsFillBandsDitherAndRidges) {
  Palette palette = test::smallPalette();
  auto frames = test::composeOk(R"(sheet s
frame f 6 4
  fill 0 0 6 4 a
  dither 0 0 6 1 a b 2
  ridge K 0:2 5:3 rim b
  clear 4 1 9 1
end
)",
                                palette);
  ASSERT_EQ(frames.size(), 1u);
  // The ridge line runs from height 2 to 3 across columns 0 to 5. Columns 0 to 2 round to 2 and
  // the others to 3, so 'b' rims the top pixel of each column and 'K' fills what is below. The
  // clear asks for 9 columns from column 4 and is cut at the frame's edge, emptying just columns 4
  // and 5 of row 1.
  EXPECT_THAT(test::rowsOf(frames[0].image, palette), ElementsAre("bababa", "aaaa..", "bbbaaa", "KKKbbb"));
}

struct BadFrame {
  const char* label;
  const char* text;
  const char* expected;
};
// A failing case names itself.
void PrintTo(const BadFrame& c, std::ostream* out) { *out << c.label; }

class ComposeFaults : public ::testing::TestWithParam<BadFrame> {};

TEST_P(ComposeFaults, NameTheLine) {
  Palette palette = test::smallPalette();
  Diagnostics errors;
  auto doc = parseArt(GetParam().text, "c.txt", palette, errors);
  // Parsing has to succeed, or the case would be testing the parser and not the composer.
  ASSERT_TRUE(doc.has_value()) << test::allText(errors);
  EXPECT_TRUE(composeFrames(*doc, palette, {}, errors).empty());
  EXPECT_THAT(test::allText(errors), HasSubstr(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComposeFaults,
    ::testing::Values(
        BadFrame{"missing_part", "sheet s\nsize 4 4\nframe f\n  place head 0 0\nend\n", "c.txt:4: frame 'f': no part named 'head'"},
        BadFrame{"part_outside_frame", "sheet s\nsize 2 2\npart p\naa\nend\nframe f\n  place p 1 0\nend\n",
                 "c.txt:7: frame 'f': part 'p' at 1,0 reaches outside the frame"},
        BadFrame{"outline_cut", "sheet s\noutline on\nsize 3 3\npart p\na\nend\nframe f\n  place p 0 1\nend\n",
                 "c.txt:7: frame 'f': pixels reach the frame's edge"},
        BadFrame{"pivot_outside", "sheet s\nsize 3 3\npart p\na\nend\nframe f\n  place p 1 1\n  pivot 5 0\nend\n",
                 "c.txt:6: frame 'f': pivot lies outside"}),
    [](const auto& info) { return std::string(info.param.label); });

// A preview puts each frame's pivot where it says, so feet land on the ground line.
TEST(Preview, DrawsFramesByTheirPivot) {
  Palette palette = test::smallPalette();
  Diagnostics errors;
  auto sheet = parseArt("sheet s\nsize 3 2\npivot 1 0\npart p\nb..\n.a.\nend\nframe f\n  place p 0 0\nend\n",
                        "s.txt", palette, errors);
  auto preview = parseArt("preview view 6 4 1\nfill 0 0 6 4 K\ndraw s/f 3 3\ndraw s/f 1 2 flip\n", "view.txt", palette, errors);
  ASSERT_TRUE(sheet && preview) << test::allText(errors);
  // The preview is handed over before the sheet it draws from, yet its picture comes out second,
  // so the order of the documents does not matter here.
  Generation generation = generateFromDocuments(palette, {*preview, *sheet});
  ASSERT_TRUE(generation.ok()) << test::allText(generation.errors);
  ASSERT_EQ(generation.pictures.size(), 2u);
  EXPECT_EQ(generation.pictures[1].name, "view");
  // The pivot's x is an edge, not a pixel. Plain, the frame starts at column 3 - 1 = 2. Flipped,
  // the pivot becomes 3 - 1 = 2, so the frame starts at 1 - 2 = -1 and its empty first column
  // falls outside the picture.
  EXPECT_THAT(test::rowsOf(generation.pictures[1].image, palette),
              ElementsAre("KbKKKK",   // flipped frame: pivot x mirrored, feet just above line 2
                          "aKbKKK",   // plain frame: pivot (1, 0) on x 3, feet just above line 3
                          "KKKaKK",   //
                          "KKKKKK")); // the ground line itself stays untouched
}

TEST(Preview, UnknownFrameAndTileKeyAreReported) {
  Palette palette = test::smallPalette();
  Diagnostics errors;
  auto preview = parseArt("preview view 8 8 2\ndraw nope/f 0 0\nkey g s/ground\ntilemap 0 0 4\ngx\nend\n", "view.txt",
                          palette, errors);
  // Parsing does not look frame names up, so the unknown ones come to light only in generation.
  ASSERT_TRUE(preview) << test::allText(errors);
  Generation generation = generateFromDocuments(palette, {*preview});
  EXPECT_THAT(test::allText(generation.errors), HasSubstr("view.txt:2: frame 'view': no sheet frame named 'nope/f'"));
  EXPECT_THAT(test::allText(generation.errors), HasSubstr("view.txt:5: frame 'view': no sheet frame named 's/ground'"));
  EXPECT_THAT(test::allText(generation.errors), HasSubstr("view.txt:5: frame 'view': tile letter 'x' has no 'key'"));
  // All three faults are gathered in one run, and with errors present no file is produced.
  EXPECT_TRUE(generation.files.empty());
}

} // namespace
} // namespace duskrun::spritegen
